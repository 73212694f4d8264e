// Secrets of the database layer: password hashes and sealed passwords.
//
// Passwords of a database's users are stored only as crypto_pwhash strings
// (libsodium, Argon2id). A password that must be kept to log on elsewhere (a
// database link's) is sealed with crypto_secretbox under a per-user key file:
// $XDG_CONFIG_HOME/corvan/secret.key (or ~/.config/corvan/secret.key), 32
// random bytes, mode 0600 in a 0700 directory, created on first use. Only the
// same operating-system user can unseal. Sealed texts read "sealed:1:" and
// base64 of nonce and box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// For test set-ups only: hash the passwords that follow at the least cost
// the hashing allows (true) or at the normal interactive cost (false, the
// default), so that the many log-ons of a test suite stay fast. The
// programs never call it.
void CVN_SetCheapPasswordHashing(bool cheap);

// Hashes `password` into *hash (a crypto_pwhash string with its own salt and
// limits). Returns 0, or CVN_INTERNAL when libsodium fails (out of memory).
int CVN_HashPassword(std::string_view password, std::string* hash);

// True when `password` matches `hash`. False for a malformed hash. A match
// is remembered for the rest of the process (the stored hash and a keyed
// digest of the password, never the password), so the same password proved
// again against the same hash skips the slow hash; a wrong password always
// pays it.
bool CVN_VerifyPassword(std::string_view password, const std::string& hash);

// How many verifications ran the whole password hash in this process (the
// remembered matches not counted): lets a test see that a repeated log-on
// is not hashed again.
long CVN_FullPasswordVerifications();

// Seals `clear` into *sealed under the key file (created when missing).
// Returns 0, or CVN_INTERNAL with a reason in *error (key file unusable).
int CVN_Seal(std::string_view clear, std::string* sealed, std::string* error);

// Unseals into `buffer` of `size` bytes (terminated); *length gets the clear
// length. Returns 0, or CVN_INTERNAL with a reason in *error (no key file,
// wrong key, damaged text, buffer too small). The caller wipes the buffer
// (CVN_Wipe) when done.
int CVN_Unseal(std::string_view sealed, char* buffer, std::size_t size, std::size_t* length, std::string* error);

// True when `text` has the sealed form.
bool CVN_IsSealed(std::string_view text);

// Path of the key file for the current user (not created).
std::string CVN_KeyFilePath();

// Overwrites `size` bytes at `data` with zeros in a way the compiler keeps.
void CVN_Wipe(void* data, std::size_t size);
void CVN_Wipe(std::string& text);

// A secret this process keeps for a later use (a log-on it hands to a
// program it starts), sealed in memory only: crypto_secretbox under a key
// made for this object alone, the key in guarded memory that is locked,
// left out of core dumps and unreadable between two uses. The clear text
// exists only while a caller of Unseal holds it. Nothing goes to a file;
// the key and the box are wiped when the object is cleared or destroyed.
class CVN_SealedSecret {
public:
    CVN_SealedSecret() = default;
    ~CVN_SealedSecret();
    CVN_SealedSecret(const CVN_SealedSecret&) = delete;
    CVN_SealedSecret& operator=(const CVN_SealedSecret&) = delete;

    // Seals `clear` in place of what was sealed. Returns 0, or CVN_INTERNAL
    // when libsodium fails (out of memory); the object is then empty.
    int Seal(std::string_view clear);
    // The clear text into *clear, which the caller wipes (CVN_Wipe). Returns
    // 0, or CVN_INTERNAL when nothing is sealed or the box does not open.
    int Unseal(std::string* clear) const;
    bool Empty() const { return m_box.empty(); }
    // Wipes the key and the box.
    void Clear();

private:
    unsigned char* m_key = nullptr;  // sodium_malloc'd, no access between uses
    std::vector<unsigned char> m_box;  // nonce, then the box
};
