#pragma once
// The error a failing script call, expression or statement becomes in the
// host. what() is the text shown to the user, e.g. "ValueError: bad".

#include "platform/types.h"

class EScriptError : public Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EScriptError"; }
};
