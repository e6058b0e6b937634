/*
 * Encrypts and decrypts data in place with Blowfish, keyed by the RIPEMD-256 digest of the pass
 * phrase. Each block is chained to those before it through FFeedback, and a short remainder ends
 * the stream. Both directions share FFeedback and FEnded, so successive calls on one object
 * continue a single stream and must follow its order.
 */
#include "util/DataFileCipher.h"

#include "util/DataFileFormat.h"
#include "util/Exceptions.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/misc.h>
#include <cryptopp/ripemd.h>

#include <algorithm>
#include <cstring>

using namespace DataFileFormat;

// The feedback register is kept as the eight bytes of a block in memory order, held in a
// uint64_t only to XOR it in one step; byte order never matters because it is never read as a
// number.
struct TDataFileCipher::TImpl {
    CryptoPP::Blowfish::Encryption encryption;
    CryptoPP::Blowfish::Decryption decryption;
};

namespace {
// Copying with memcpy works at any address, so callers' buffers need no alignment.
inline uint64_t Load(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

inline void Store(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }
}  // namespace

TDataFileCipher::TDataFileCipher(const QByteArray& passPhrase) : FImpl(std::make_unique<TImpl>())
{
    unsigned char key[kKeySize];
    CryptoPP::RIPEMD256 digest;
    static_assert(CryptoPP::RIPEMD256::DIGESTSIZE == kKeySize);
    digest.CalculateDigest(key, reinterpret_cast<const unsigned char*>(passPhrase.constData()),
                           static_cast<std::size_t>(passPhrase.size()));
    FImpl->encryption.SetKey(key, kKeySize);
    FImpl->decryption.SetKey(key, kKeySize);
    // The key stays only in the cipher's schedule.
    CryptoPP::SecureWipeBuffer(key, kKeySize);

    // The starting feedback is a block of 0xFF bytes encrypted with the key, so it too depends on
    // the pass phrase.
    unsigned char block[kBlockSize];
    std::memset(block, 0xFF, kBlockSize);
    FImpl->encryption.ProcessBlock(block);
    FInitialVector = Load(block);
    FFeedback = FInitialVector;
}

TDataFileCipher::~TDataFileCipher() = default;

// Data may be split over several calls only at multiples of the block size. A call with 20 bytes
// handles 16 as full blocks and 4 as the remainder, after which further data raises an error;
// empty calls still pass.
void TDataFileCipher::Encrypt(unsigned char* data, std::size_t size)
{
    if (FEnded && size > 0)
        throw EStreamError(QStringLiteral("Data file cipher: data after the short last block"));
    auto& cipher = FImpl->encryption;
    uint64_t feedback = FFeedback;
    const std::size_t full = size - size % kBlockSize;
    for (std::size_t i = 0; i < full; i += kBlockSize) {
        Store(data + i, Load(data + i) ^ feedback);
        cipher.ProcessBlock(data + i);
        // The block now holds ciphertext, and that is what goes into the feedback; Decrypt folds
        // in the same bytes.
        feedback ^= Load(data + i);
    }
    if (const std::size_t rest = size - full) {
        unsigned char stream[kBlockSize];
        Store(stream, feedback);
        cipher.ProcessBlock(stream);
        // The remainder is XORed with the encrypted feedback, so the data keeps its length without
        // padding.
        for (std::size_t k = 0; k < rest; ++k)
            data[full + k] ^= stream[k];
        feedback ^= Load(stream);
        FEnded = true;
    }
    FFeedback = feedback;
}

void TDataFileCipher::Decrypt(unsigned char* data, std::size_t size)
{
    if (FEnded && size > 0)
        throw EStreamError(QStringLiteral("Data file cipher: data after the short last block"));
    auto& cipher = FImpl->decryption;
    uint64_t feedback = FFeedback;
    unsigned char xorBlock[kBlockSize];
    const std::size_t full = size - size % kBlockSize;
    for (std::size_t i = 0; i < full; i += kBlockSize) {
        // Decryption overwrites the block in place, so its ciphertext is saved first for the
        // feedback.
        const uint64_t ciphertext = Load(data + i);
        Store(xorBlock, feedback);
        cipher.ProcessAndXorBlock(data + i, xorBlock, data + i);
        feedback ^= ciphertext;
    }
    if (const std::size_t rest = size - full) {
        // The short remainder is decrypted with the encryption direction, as it was made.
        unsigned char stream[kBlockSize];
        Store(stream, feedback);
        FImpl->encryption.ProcessBlock(stream);
        for (std::size_t k = 0; k < rest; ++k)
            data[full + k] ^= stream[k];
        feedback ^= Load(stream);
        FEnded = true;
    }
    FFeedback = feedback;
}

// Carries on from the current feedback rather than starting anew. kCipherPiece has to be a
// multiple of the block size, or the first piece would end the stream and the second would raise
// an error.
void TDataFileCipher::EncryptAll(QByteArray& data)
{
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    const std::size_t size = static_cast<std::size_t>(data.size());
    for (std::size_t offset = 0; offset < size; offset += kCipherPiece)
        Encrypt(bytes + offset, std::min<std::size_t>(kCipherPiece, size - offset));
}

void TDataFileCipher::DecryptAll(QByteArray& data)
{
    auto* bytes = reinterpret_cast<unsigned char*>(data.data());
    const std::size_t size = static_cast<std::size_t>(data.size());
    // The pieces need not match those used for encrypting, as long as each but the last is made of
    // whole blocks.
    for (std::size_t offset = 0; offset < size; offset += kCipherPiece)
        Decrypt(bytes + offset, std::min<std::size_t>(kCipherPiece, size - offset));
}
