#pragma once
// The one exception hierarchy of the system. Every failure that crosses a module boundary is one
// of these, carrying the system's own message; ClassName() is what the error log writes.

#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message = {}) : FMessage(std::move(message)) {}
    ~Exception() override = default;

    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message)
    {
        FMessage = message;
        FUtf8.clear();
    }
    virtual const char* ClassName() const { return "Exception"; }
    const char* what() const noexcept override;

    // Throws a copy of the most derived type; lets code that caught by reference re-raise later.
    [[noreturn]] virtual void Raise() const { throw *this; }

private:
    QString FMessage;
    mutable std::string FUtf8;
};

// Declares an exception class Name derived from Base with the class name written to the log.
#define GMD_DECLARE_EXCEPTION(Name, Base)                                                                                        \
    class Name : public Base {                                                                                                   \
    public:                                                                                                                      \
        using Base::Base;                                                                                                        \
        const char* ClassName() const override { return #Name; }                                                                 \
        [[noreturn]] void Raise() const override { throw *this; }                                                                \
    };

// The silent refusal: an answered "no", a read-only row, a script's abort. No handler shows it.
GMD_DECLARE_EXCEPTION(EAbort, Exception)
GMD_DECLARE_EXCEPTION(EDatabaseError, Exception)
GMD_DECLARE_EXCEPTION(EConvertError, Exception)
GMD_DECLARE_EXCEPTION(EVariantError, Exception)
GMD_DECLARE_EXCEPTION(EInOutError, Exception)
GMD_DECLARE_EXCEPTION(EStreamError, Exception)
GMD_DECLARE_EXCEPTION(EReadError, EStreamError)
GMD_DECLARE_EXCEPTION(EWriteError, EStreamError)
GMD_DECLARE_EXCEPTION(EFileStreamError, EStreamError)
GMD_DECLARE_EXCEPTION(EFOpenError, EFileStreamError)
GMD_DECLARE_EXCEPTION(EFCreateError, EFileStreamError)
GMD_DECLARE_EXCEPTION(EListError, Exception)
GMD_DECLARE_EXCEPTION(ERangeError, Exception)
GMD_DECLARE_EXCEPTION(EZeroDivide, Exception)
GMD_DECLARE_EXCEPTION(EOutOfMemory, Exception)
GMD_DECLARE_EXCEPTION(ENotSupported, Exception)

// Raises EAbort with no message: the silent end of an operation.
[[noreturn]] void Abort();
