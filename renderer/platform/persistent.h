#pragma once
// Base of the assignable objects: Assign copies from another object of a
// compatible class; anything else fails with the assignment error.

#include "types.h"

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual const char* ClassName() const { return "TPersistent"; }
  // Copies Source into this object. The default hands over to
  // Source->AssignTo(this), which fails with AssignError.
  virtual void Assign(const TPersistent* Source);

 protected:
  virtual void AssignTo(TPersistent* Dest) const;
  // Raises EConvertError "Cannot assign a <source> to a <target>"
  // ("nil" for a missing source).
  [[noreturn]] void AssignError(const TPersistent* Source) const;
};
