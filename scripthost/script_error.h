#pragma once
// The error a failing script call, expression or statement becomes in the
// host. what() is the text shown to the user, e.g. "ValueError: bad".
// The other two are raised by host functions the scripts call, and reach
// the calling script as a TypeError or a ValueError with the same text.

#include "platform/types.h"

class EScriptError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EScriptError"; }
};

// Arguments of the wrong number or kind: a TypeError in the script.
class EScriptTypeError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EScriptTypeError"; }
};

// Arguments of the right kind that cannot be used: a ValueError in the script.
class EScriptValueError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EScriptValueError"; }
};
