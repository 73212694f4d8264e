// Password hashes and sealed secrets (see cvn_secret.h).
#include "cvn_secret.h"

#include <array>
#include <atomic>
#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "cvn_codes.h"

namespace {

// Hashes and checks passwords with libsodium and encrypts secrets in two forms. CVN_Seal and
// CVN_Unseal use a long-lived key that LoadKey reads from the user's configuration directory, so
// their text can be stored and opened by a later process. CVN_SealedSecret instead draws a key in
// guarded memory for each secret, so its box is useless once the object is gone. Both forms lay a
// box out as nonce, authentication tag and ciphertext. CVN_VerifyPassword asks a process-wide
// cache before it pays for a full hash. SodiumReady must have succeeded before key, hash or box
// work starts.
constexpr std::string_view kSealPrefix = "sealed:1:";

bool SodiumReady()
{
    // The static is initialised once even when threads arrive together, and a failure is
    // remembered too. sodium_init answers 1 when the library was already started, hence the test
    // for >= 0.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::string HomeDir()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // With HOME unset or empty, the account database is asked for the effective user, the same
    // identity LoadKey demands as owner of the key file.
    if (const passwd* pw = getpwuid(geteuid()))
        return pw->pw_dir ? pw->pw_dir : "";
    return "";
}

std::string ConfigDir()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, since it would move the key with the working
    // directory. "/srv/cfg" gives /srv/cfg/corvan; without it, HOME=/home/u gives
    // /home/u/.config/corvan.
    std::string base = (xdg && *xdg == '/') ? std::string(xdg) : HomeDir() + "/.config";
    return base + "/corvan";
}

// Creates `dir` and its missing parents; the last level gets mode 0700.
bool MakeDirs(const std::string& dir)
{
    struct stat st { };
    if (stat(dir.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::size_t slash = dir.find_last_of('/');
    // Parents are made first by recursion. The test slash > 0 ends it below the root: for "/a" the
    // slash is at 0 and only mkdir remains.
    if (slash != std::string::npos && slash > 0 && !MakeDirs(dir.substr(0, slash)))
        return false;
    // EEXIST counts as success because another process may have made the directory after the stat
    // above.
    return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes a fresh key to a private file beside `path` and links it to
// `path`: the key file appears whole or not at all, so a process that reads
// it while another makes it never sees it empty or short. When another
// process linked its key first, that key stays and this one goes.
bool CreateKeyFile(const std::string& path, std::string* error)
{
    // The temporary file shares the directory of `path`, because link() cannot cross file systems.
    std::string temporary = path + ".XXXXXX";
    const int wfd = mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (wfd < 0) {
        *error = "cannot create the key file " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char fresh[crypto_secretbox_KEYBYTES];
    crypto_secretbox_keygen(fresh);
    // A short write counts as failure, and the data is flushed before the link gives it its final
    // name.
    bool ok = write(wfd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh) && fsync(wfd) == 0;
    sodium_memzero(fresh, sizeof fresh);
    close(wfd);
    if (!ok) {
        *error = "cannot write the key file " + path;
    } else if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        *error = "cannot create the key file " + path + ": " + std::strerror(errno);
        ok = false;
    }
    // This removes just the temporary name. After a successful link the key lives on under `path`;
    // after a failure or a lost race the fresh key goes with it.
    unlink(temporary.c_str());
    return ok;
}

// Reads the key, creating the key file on first use. The key lands in `key`.
bool LoadKey(unsigned char key[crypto_secretbox_KEYBYTES], bool create, std::string* error)
{
    if (!SodiumReady()) {
        *error = "the cryptographic library cannot start";
        return false;
    }
    std::string path = CVN_KeyFilePath();
    std::string dir = path.substr(0, path.find_last_of('/'));
    // O_NOFOLLOW refuses a symbolic link as the last part of the path.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        if (!MakeDirs(dir)) {
            *error = "cannot create the key directory " + dir + ": " + std::strerror(errno);
            return false;
        }
        if (!CreateKeyFile(path, error))
            return false;
        // Opening again by name picks up whichever key was linked first, so processes racing on
        // first use end up with the same key.
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = "cannot open the key file " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st { };
    // The checks look at the open descriptor, not the path, so the file that is checked is the
    // file that is read even if the name changes meanwhile.
    bool ok = fstat(fd, &st) == 0;
    if (ok && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
        *error = "the key file " + path + " is not a regular file of this user";
        // Any permission bit for group or others refuses the key: mode 0644 & 077 leaves 044,
        // while 0600 leaves 0.
        ok = false;
    } else if (ok && (st.st_mode & 077) != 0) {
        *error = "the key file " + path + " can be read by other users (mode must be 0600)";
        ok = false;
    } else if (ok && st.st_size != static_cast<off_t>(crypto_secretbox_KEYBYTES)) {
        *error = "the key file " + path + " is damaged";
        ok = false;
    }
    if (ok && read(fd, key, crypto_secretbox_KEYBYTES) != static_cast<ssize_t>(crypto_secretbox_KEYBYTES)) {
        *error = "cannot read the key file " + path;
        ok = false;
    }
    close(fd);
    return ok;
}

}  // namespace

// sodium_memzero is used because a plain memset before the memory is released may be optimised
// away.
void CVN_Wipe(void* data, std::size_t size)
{
    if (data && size)
        sodium_memzero(data, size);
}

void CVN_Wipe(std::string& text)
{
    // The bytes must be zeroed before clear(), which sets the size to 0 and would leave nothing to
    // wipe.
    if (!text.empty())
        sodium_memzero(text.data(), text.size());
    text.clear();
}

std::string CVN_KeyFilePath()
{
    return ConfigDir() + "/secret.key";
}

namespace {
// Process-wide and atomic, so it can be switched while other threads hash. It affects new hashes
// alone: a hash string carries its own limits, and verification reads them from there.
std::atomic<bool> g_cheap_hashing{false};
}  // namespace

void CVN_SetCheapPasswordHashing(bool cheap)
{
    g_cheap_hashing = cheap;
}

int CVN_HashPassword(std::string_view password, std::string* hash)
{
    if (!SodiumReady())
        return CVN_INTERNAL;
    // crypto_pwhash_str draws a new salt for each call, so hashing one password twice gives two
    // different strings. The output is terminated by a NUL, which assign() below relies on.
    char out[crypto_pwhash_STRBYTES];
    const bool cheap = g_cheap_hashing;
    if (crypto_pwhash_str(out, password.data(), password.size(),
                          cheap ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          cheap ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return CVN_INTERNAL;
    hash->assign(out);
    return CVN_OK;
}

namespace {

// Verifications this process has made already. A password hash is slow on
// purpose (about a quarter of a second and 64 MiB each), and one program
// logs on to the same database several times with the same password (its
// own session, the links it attaches, further connections): proving a
// password once per process is enough. Only successes are kept, so every
// wrong password still pays the whole hash. An entry holds the stored hash
// and a keyed digest of the password under a key drawn for this process,
// never the password; a changed stored hash matches no entry.
class VerifiedPasswords {
public:
    bool Holds(std::string_view password, const std::string& hash)
    {
        // The digest is computed before the lock is taken, so threads wait for one another only
        // during the table search.
        const Digest digest = DigestOf(password);
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.used && e.hash == hash && sodium_memcmp(e.digest.data(), digest.data(), digest.size()) == 0)
                return true;
        return false;
    }

    void Add(std::string_view password, const std::string& hash)
    {
        const Digest digest = DigestOf(password);
        const std::lock_guard<std::mutex> lock(m_mutex);
        Entry& e = m_entries[m_next];
        // The table is a ring: the 17th success overwrites the entry of the first, and that
        // password merely pays for a full hash next time.
        m_next = (m_next + 1) % m_entries.size();
        e.used = true;
        e.hash = hash;
        e.digest = digest;
    }

private:
    using Digest = std::array<unsigned char, crypto_generichash_BYTES>;
    struct Entry {
        // Keeps slots that were never filled out of the comparison in Holds.
        bool used = false;
        std::string hash;
        Digest digest{};
    };

    Digest DigestOf(std::string_view password)
    {
        // The key is drawn once, before the first digest. A later change of key would make the
        // digests already stored unmatchable.
        std::call_once(m_keyMade, [this] { crypto_generichash_keygen(m_key.data()); });
        Digest digest;
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(password.data()),
                           password.size(), m_key.data(), m_key.size());
        return digest;
    }

    std::once_flag m_keyMade;
    std::array<unsigned char, crypto_generichash_KEYBYTES> m_key{};
    std::mutex m_mutex;
    std::array<Entry, 16> m_entries;
    std::size_t m_next = 0;
};

VerifiedPasswords& Verified()
{
    static VerifiedPasswords verified;
    return verified;
}

std::atomic<long> g_full_verifications{0};

}  // namespace

bool CVN_VerifyPassword(std::string_view password, const std::string& hash)
{
    // The verifier expects a terminated string that fits in crypto_pwhash_STRBYTES, so a longer
    // stored value is refused before it gets there.
    if (!SodiumReady() || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    if (Verified().Holds(password, hash))
        return true;
    // Counted before the outcome is known: wrong passwords are included, answers from the cache
    // are not.
    ++g_full_verifications;
    if (crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) != 0)
        return false;
    Verified().Add(password, hash);
    return true;
}

long CVN_FullPasswordVerifications()
{
    return g_full_verifications.load();
}

bool CVN_IsSealed(std::string_view text)
{
    // substr clamps to the length of the text, so a text shorter than the prefix compares unequal.
    // Only the prefix is examined; damage behind it shows up in CVN_Unseal.
    return text.substr(0, kSealPrefix.size()) == kSealPrefix;
}

int CVN_Seal(std::string_view clear, std::string* sealed, std::string* error)
{
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!LoadKey(key, true, error))
        return CVN_INTERNAL;
    // The ciphertext is as long as the clear text. For "abc" the box is 24 + 16 + 3 = 43 bytes,
    // which becomes 60 base64 characters behind the prefix.
    std::string box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    // Each sealing needs a new nonce under the shared key. It is not secret and travels at the
    // front of the box.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), nonce, key);
    sodium_memzero(key, sizeof key);
    std::string b64(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(b64.data(), b64.size(), nonce, box.size(), sodium_base64_VARIANT_ORIGINAL);
    // The encoded length includes the terminating NUL, which must not become part of the stored
    // text.
    b64.resize(std::strlen(b64.c_str()));
    *sealed = std::string(kSealPrefix) + b64;
    return CVN_OK;
}

int CVN_Unseal(std::string_view sealed, char* buffer, std::size_t size, std::size_t* length, std::string* error)
{
    if (!CVN_IsSealed(sealed)) {
        *error = "the stored secret is not sealed";
        return CVN_INTERNAL;
    }
    std::string_view b64 = sealed.substr(kSealPrefix.size());
    // Decoding shrinks the text, so a buffer as long as the base64 input is large enough.
    std::string box(b64.size(), '\0');
    std::size_t box_len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), box.size(), b64.data(), b64.size(), nullptr,
                          &box_len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        box_len < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        *error = "the stored secret is damaged";
        return CVN_INTERNAL;
    }
    std::size_t clear_len = box_len - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    // One byte is kept for the terminating NUL: a 3-byte secret needs a buffer of at least 4.
    if (clear_len + 1 > size) {
        *error = "the stored secret is too long";
        return CVN_INTERNAL;
    }
    unsigned char key[crypto_secretbox_KEYBYTES];
    // No key file is created here, since a fresh key could not open a box sealed under another
    // one.
    if (!LoadKey(key, false, error))
        return CVN_INTERNAL;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
    int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(buffer), nonce + crypto_secretbox_NONCEBYTES,
                                        box_len - crypto_secretbox_NONCEBYTES, nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) {
        // On failure the whole buffer is zeroed and *length stays untouched.
        sodium_memzero(buffer, size);
        *error = "the stored secret cannot be opened with this user's key";
        return CVN_INTERNAL;
    }
    buffer[clear_len] = '\0';
    *length = clear_len;
    return CVN_OK;
}

// ---------------------------------------------------------------------------
// CVN_SealedSecret

CVN_SealedSecret::~CVN_SealedSecret()
{
    Clear();
}

void CVN_SealedSecret::Clear()
{
    if (m_key) {
        // sodium_free zeroes the region before it gives it back.
        sodium_mprotect_readwrite(m_key);
        sodium_free(m_key);
        // The null pointer lets Clear run again, as it does in the destructor, and makes Unseal
        // refuse until the next Seal.
        m_key = nullptr;
    }
    if (!m_box.empty())
        sodium_memzero(m_box.data(), m_box.size());
    m_box.clear();
}

int CVN_SealedSecret::Seal(std::string_view clear)
{
    // The old key and box go first, so a failure below leaves the object empty instead of holding
    // the previous secret.
    Clear();
    if (!SodiumReady())
        return CVN_INTERNAL;
    m_key = static_cast<unsigned char*>(sodium_malloc(crypto_secretbox_KEYBYTES));
    if (!m_key)
        return CVN_INTERNAL;
    crypto_secretbox_keygen(m_key);
    m_box.assign(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), 0);
    unsigned char* nonce = m_box.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(clear.data()),
                          clear.size(), nonce, m_key);
    // Outside Unseal the key's pages stay inaccessible, so a stray read or write there faults.
    sodium_mprotect_noaccess(m_key);
    return CVN_OK;
}

int CVN_SealedSecret::Unseal(std::string* clear) const
{
    clear->clear();
    if (!m_key || m_box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
        return CVN_INTERNAL;
    const std::size_t length = m_box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    // Sized before the clear text lands, so that no copy of it is left
    // behind by a reallocation.
    clear->assign(length, '\0');
    // Opened for reading just for the decryption and closed again before the result is examined,
    // so both outcomes leave the key locked.
    sodium_mprotect_readonly(m_key);
    const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear->data()),
                                              m_box.data() + crypto_secretbox_NONCEBYTES,
                                              m_box.size() - crypto_secretbox_NONCEBYTES, m_box.data(), m_key);
    sodium_mprotect_noaccess(m_key);
    if (rc != 0) {
        CVN_Wipe(*clear);
        return CVN_INTERNAL;
    }
    return CVN_OK;
}
