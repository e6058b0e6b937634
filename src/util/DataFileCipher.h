#pragma once
// The data file's cipher: Blowfish keyed by the RIPEMD-256 digest of the pass phrase, under the
// feedback mode described in DataFileFormat.h. One object per encode or decode; pieces handed to
// it in order continue the same message.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

class TDataFileCipher {
public:
    explicit TDataFileCipher(const QByteArray& passPhrase);
    ~TDataFileCipher();
    TDataFileCipher(const TDataFileCipher&) = delete;
    TDataFileCipher& operator=(const TDataFileCipher&) = delete;

    // Encrypt or decrypt in place. Every piece but the last must be a multiple of 8 bytes.
    void Encrypt(unsigned char* data, std::size_t size);
    void Decrypt(unsigned char* data, std::size_t size);
    // Both in pieces of the container's cipher piece size.
    void EncryptAll(QByteArray& data);
    void DecryptAll(QByteArray& data);

    // The feedback register's start value, E(FF..FF).
    uint64_t InitialVector() const { return FInitialVector; }

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    uint64_t FInitialVector = 0;
    uint64_t FFeedback = 0;
    bool FEnded = false;  // a short remainder was processed: nothing may follow
};
