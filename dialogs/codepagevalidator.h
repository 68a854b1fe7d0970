#pragma once
// Keeps a field to the characters the broadcaster's code page can hold:
// what it cannot hold is refused as it is typed or pasted, so that no text
// is ever sent half converted.

#include <QValidator>

#include "codepage.h"

class CCodePageValidator : public QValidator {
 public:
  CCodePageValidator(const CCodePage& codePage, QObject* parent) : QValidator(parent), codePage_(codePage) {}
  State validate(QString& input, int&) const override { return codePage_.CanEncode(input) ? Acceptable : Invalid; }

 private:
  CCodePage codePage_;
};
