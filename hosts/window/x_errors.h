// The X display server's errors that the window may meet at its end.
#ifndef RAVINELO_HOSTS_WINDOW_X_ERRORS_H_
#define RAVINELO_HOSTS_WINDOW_X_ERRORS_H_

namespace ravinelo {

// SDL wakes its own event wait by sending the window a message on a second
// connection to the X server; when the window has just been closed, the
// server answers that message with an error, which Xlib would make the end
// of the process. From this call on, that one error is ignored; every other
// X error is handled as before. Call it before SDL starts its video, since
// SDL puts back the handler it found when it ends. Harmless where X is not
// in use.
void IgnoreMessagesToClosedWindows();

// Makes the loss of the X connection in the middle of a run end the process
// with one line on standard error, "ravinelo: the display closed: ...", and
// exit status 1, in place of Xlib's own report. Nothing is saved.
void ReportLostDisplayInOneLine();

}  // namespace ravinelo

#endif  // RAVINELO_HOSTS_WINDOW_X_ERRORS_H_
