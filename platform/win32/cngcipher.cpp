// AES through Windows' Cryptography API: Next Generation, so that the program needs no cipher library of its own.
#include "platform/blockcipher.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace platform {

namespace {

bool succeeded(NTSTATUS status) {
    return status >= 0;
}

// The algorithm provider, opened once for the process (CNG providers are safe to share between threads).
BCRYPT_ALG_HANDLE aesCbcProvider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (!succeeded(BCryptOpenAlgorithmProvider(&handle, BCRYPT_AES_ALGORITHM, nullptr, 0))) return handle;
        wchar_t mode[] = BCRYPT_CHAIN_MODE_CBC;
        if (!succeeded(
                BCryptSetProperty(handle, BCRYPT_CHAINING_MODE, reinterpret_cast<PUCHAR>(mode), sizeof mode, 0))) {
            BCryptCloseAlgorithmProvider(handle, 0);
            handle = nullptr;
        }
        return handle;
    }();
    return provider;
}

// A key object and the memory CNG keeps it in; both go, wiped, with it.
class CngKey {
public:
    explicit CngKey(const unsigned char* key) {
        BCRYPT_ALG_HANDLE provider = aesCbcProvider();
        if (!provider) return;
        DWORD objectSize = 0;
        ULONG got = 0;
        if (!succeeded(BCryptGetProperty(provider, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&objectSize),
                                         sizeof objectSize, &got, 0)))
            return;
        object_.resize(objectSize);
        if (!succeeded(BCryptGenerateSymmetricKey(provider, &handle_, object_.data(), objectSize,
                                                  const_cast<PUCHAR>(key), kCipherKeyBytes, 0)))
            handle_ = nullptr;
    }
    ~CngKey() {
        if (handle_) BCryptDestroyKey(handle_);
        if (!object_.empty()) SecureZeroMemory(object_.data(), object_.size());
    }
    CngKey(const CngKey&) = delete;
    CngKey& operator=(const CngKey&) = delete;
    BCRYPT_KEY_HANDLE handle() const { return handle_; }

private:
    std::vector<UCHAR> object_;
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

} // namespace

bool runAes256Cbc(bool encipher, const unsigned char* key, const unsigned char* in, unsigned char* out, int length) {
    if (length == 0) return true;
    if (length < 0 || length % kCipherBlockBytes != 0) return false;
    const CngKey cngKey(key);
    if (!cngKey.handle()) return false;
    // CNG writes the last cipher block back into the vector; each call starts from zero.
    UCHAR vector[kCipherBlockBytes] = {};
    ULONG written = 0;
    const auto size = static_cast<ULONG>(length);
    const NTSTATUS status = encipher ? BCryptEncrypt(cngKey.handle(), const_cast<PUCHAR>(in), size, nullptr, vector,
                                                     sizeof vector, out, size, &written, 0)
                                     : BCryptDecrypt(cngKey.handle(), const_cast<PUCHAR>(in), size, nullptr, vector,
                                                     sizeof vector, out, size, &written, 0);
    return succeeded(status) && written == size;
}

void wipeSecret(void* bytes, std::size_t size) {
    SecureZeroMemory(bytes, size);
}

void releaseCipherThreadState() {}

} // namespace platform
