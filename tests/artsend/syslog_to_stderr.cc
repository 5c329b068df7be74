// Preloaded into innd by the tests: innd reports why it stops only through
// syslog, which a test machine may not run, so its messages go to standard
// error instead, where the test shows them.
#include <cstdarg>
#include <cstdio>

extern "C" {

static void put(const char *format, va_list args) {
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
}

void vsyslog(int priority, const char *format, va_list args) {
  (void)priority;
  put(format, args);
}

void syslog(int priority, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}

void __vsyslog_chk(int priority, int flag, const char *format, va_list args) {
  (void)flag;
  vsyslog(priority, format, args);
}

void __syslog_chk(int priority, int flag, const char *format, ...) {
  va_list args;
  (void)flag;
  va_start(args, format);
  vsyslog(priority, format, args);
  va_end(args);
}
}  // extern "C"
