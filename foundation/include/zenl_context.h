// The national-language context: which language the user runs. Its language
// symbol (the setting `language`, "us" when unset) names the language's
// message catalogue and resource library; its language id is a small integer
// for the conversions between numbers and text. One context per process.
#pragma once

#include <memory>

class ZEST_String;

// Base of the errors of the language context: an explanation and a code.
class ZENLXException {
public:
    virtual ~ZENLXException();
    virtual long ErrorCode() const = 0;
    // What failed, in words.
    const ZEST_String& Explanation() const;

    ZENLXException(const ZENLXException& other);
    ZENLXException& operator=(const ZENLXException& other);

protected:
    explicit ZENLXException(const char* explanation);

private:
    std::unique_ptr<ZEST_String> m_explanation;
};

// The context could not be opened (or a second context was constructed).
class ZENLX_NLSError : public ZENLXException {
public:
    ZENLX_NLSError(const char* explanation, long code) : ZENLXException(explanation), m_code(code) { }
    long ErrorCode() const override { return m_code; }

private:
    long m_code;
};

// Language ids: 1 for "us", the language the suite ships; 0 for any other
// symbol (numbers and dates then follow the "us" conventions all the same).
inline constexpr long ZENL_LANGUAGE_US = 1;
inline constexpr long ZENL_LANGUAGE_OTHER = 0;

class ZENLSContext {
public:
    // Counts the context. The library holds the one context of the process:
    // any further one throws ZENLX_NLSError (code 0, "ZENLSContext: Only one
    // instance allowed"). The context opens at the first accessor call, so
    // that a bad setting is reported to a caller instead of failing the
    // library's load.
    ZENLSContext();
    ~ZENLSContext();
    ZENLSContext(const ZENLSContext&) = delete;
    ZENLSContext& operator=(const ZENLSContext&) = delete;

    // Each accessor opens the context first when it is not open: the
    // language symbol is read from the setting `language` (unset or empty:
    // "us"). A symbol that is not 1 to 31 letters, digits or underscores
    // throws ZENLX_NLSError (code 1) and leaves the context closed.

    // The context itself (opaque; valid while the context is open).
    static const void* GlobalContext();
    // The language id (ZENL_LANGUAGE_US or ZENL_LANGUAGE_OTHER).
    static long LanguageId();
    // The language symbol as set ("us").
    static const char* LanguageSymbol();
    // The language's name ("AMERICAN" for us, else the symbol in capitals).
    static const char* NLSLanguage();
    // Text describing this layer and its version.
    static const char* Version();

    // Closes the context; the next accessor call opens it again (reading the
    // setting anew).
    static void Reset();

private:
    static void Initialize();
    static int IsInitialized();
    static void Cleanup();
};
