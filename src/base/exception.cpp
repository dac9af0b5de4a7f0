// The error object.
#include "base/exception.h"

#include "base/runtime.h"
#include "platform/sjis.h"

// Fills fixed-size error records and throws them. ThrowException builds one, lets SetV format the
// message and throws it by value; Set uses the same SetV, then copies the record to out.
ExceptionHandle::ExceptionHandle(const char* source_name, int source_line) : line(source_line) {
  plat::CopySjisTruncated(source, sizeof source, source_name ? source_name : "");
}

ExceptionHandle& ExceptionHandle::Set(ExceptionHandle& out, int error_type, void* pointer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  SetV(error_type, pointer, format, args);
  va_end(args);
  out = *this;
  return out;
}

void ExceptionHandle::SetV(int error_type, void* pointer, const char* format, va_list args) {
  type = error_type;
  ptr = pointer;
  FormatBoundedV(message, sizeof message, format, args);
}

// Leaves line, ptr and type as they were.
void ExceptionHandle::Clear() {
  source[0] = '\0';
  message[0] = '\0';
}

void ThrowException(const char* source, int line, int type, const char* format, ...) {
  ExceptionHandle error(source, line);
  va_list args;
  va_start(args, format);
  error.SetV(type, nullptr, format, args);
  // The throw leaves the function, so the list is ended first.
  va_end(args);
  throw error;
}
