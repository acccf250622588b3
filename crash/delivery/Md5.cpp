/*
 * Computes the MD5 digest of a byte range, starting libgcrypt before hashing.
 */
#include "crash/delivery/Md5.h"

#include <gcrypt.h>

#include "rtl/crypto/Gcrypt.h"

namespace faultra {

Md5Digest Md5(std::string_view bytes) {
    rtl::StartGcrypt();
    Md5Digest digest{};
    gcry_md_hash_buffer(GCRY_MD_MD5, digest.data(), bytes.data(), bytes.size());
    return digest;
}

}  // namespace faultra
