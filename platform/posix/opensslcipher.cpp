#include "platform/blockcipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace platform {

bool runAes256Cbc(bool encipher, const unsigned char* key, const unsigned char* in, unsigned char* out, int length) {
    if (length == 0) return true;
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cipher(EVP_CIPHER_CTX_new(),
                                                                                 EVP_CIPHER_CTX_free);
    const unsigned char zeroVector[kCipherBlockBytes] = {};
    int written = 0;
    int last = 0;
    return cipher &&
           EVP_CipherInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, key, zeroVector, encipher ? 1 : 0) == 1 &&
           EVP_CIPHER_CTX_set_padding(cipher.get(), 0) == 1 &&
           EVP_CipherUpdate(cipher.get(), out, &written, in, length) == 1 &&
           EVP_CipherFinal_ex(cipher.get(), out + written, &last) == 1 && written + last == length;
}

void wipeSecret(void* bytes, std::size_t size) {
    OPENSSL_cleanse(bytes, size);
}

// The library keeps an error stack per thread and frees it from the thread's own end, which may come after the
// program has already checked for leaks on its way out.
void releaseCipherThreadState() {
    OPENSSL_thread_stop();
}

} // namespace platform
