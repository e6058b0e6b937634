/*
 * Supplies Pascal source that declares the exception classes scripts can raise and catch.
 * Exception keeps its text in FMessage, readable and writable as Message; Create stores the text
 * as given, while CreateFmt builds it with Format. The descendants add no members and differ only
 * by ancestry, so a handler for EStreamError also catches EFOpenError.
 */
#pragma once
// Script text compiled ahead of every program: the exception classes of the system unit.

namespace Pascal {

// Each ancestor stands above its descendants, EIntError before EDivByZero for example. Native code
// raises errors under these names, so renaming a class here changes what handlers match.
inline const char* PreludeText = R"(
type Exception = class
  FMessage: String;
  constructor Create(const Msg: String = '');
  constructor CreateFmt(const Fmt: String; const Args: array of const);
  property Message: String read FMessage write FMessage;
end;
constructor Exception.Create(const Msg: String);
begin
  FMessage := Msg;
end;
constructor Exception.CreateFmt(const Fmt: String; const Args: array of const);
begin
  FMessage := Format(Fmt, Args);
end;
type EAbort = class(Exception);
type EConvertError = class(Exception);
type EVariantError = class(Exception);
type ERangeError = class(Exception);
type EZeroDivide = class(Exception);
type EIntError = class(Exception);
type EDivByZero = class(EIntError);
type EInvalidCast = class(Exception);
type EListError = class(Exception);
type EStringListError = class(EListError);
type EInOutError = class(Exception);
type EStreamError = class(Exception);
type EReadError = class(EStreamError);
type EWriteError = class(EStreamError);
type EFileStreamError = class(EStreamError);
type EFOpenError = class(EFileStreamError);
type EFCreateError = class(EFileStreamError);
type EOutOfMemory = class(Exception);
type EDatabaseError = class(Exception);
type ENotSupported = class(Exception);
type EAssertionFailed = class(Exception);
type EAccessViolation = class(Exception);
type EMathError = class(Exception);
type EInvalidArgument = class(EMathError);
type EInvalidOp = class(EMathError);
type EOverflow = class(EMathError);
)";

}  // namespace Pascal
