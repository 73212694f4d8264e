// Marks in the translator's output: the places the call interface fills in
// per session, written as comments into the engine text while translating
// and taken out at the end. A comparison of a column with a placeholder
// (/*cvn{n*/ column /*op*/ op :n /*}*/) gets a numeric form for when a
// number is bound; a name of an object (/*cvn:n...*/ name /*cvn:e*/) gets
// the engine's name of the object the session's rules find (one name space
// per owner).
#include <algorithm>
#include <cstdlib>

#include "cvn_dialect_tokens.h"

namespace cvn_dialect {

namespace {

const char kHex[] = "0123456789abcdef";

std::string Hex(const std::string& s)
{
    std::string h;
    for (unsigned char c : s) {
        h += kHex[c >> 4];
        h += kHex[c & 15];
    }
    return h;
}

std::string Unhex(std::string_view h)
{
    std::string s;
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t k = 0; k + 1 < h.size(); k += 2)
        s += static_cast<char>(digit(h[k]) * 16 + digit(h[k + 1]));
    return s;
}

// The mark before a name: /*cvn:n<use><subject><link>.<owner>.<name>*/
// (the three in hex; subject '1' for the statement's own object).
std::string OpenMark(CVN_NameUse use, bool subject, const std::string& link, const std::string& owner,
                     const std::string& name)
{
    return std::string("/*cvn:n") + static_cast<char>(use) + (subject ? '1' : '0') + Hex(link) + "." + Hex(owner) +
        "." + Hex(name) + "*/";
}

const char kEndMark[] = "/*cvn:e*/";

// Reads an open mark at in[i] (after "/*cvn:n"); returns its end.
std::size_t ReadOpenMark(const std::string& in, std::size_t i, CVN_NameRef* ref, bool* subject)
{
    const std::size_t close = in.find("*/", i);
    ref->use = static_cast<CVN_NameUse>(in[i]);
    *subject = in[i + 1] == '1';
    std::string_view body(in.data() + i + 2, close - i - 2);
    const std::size_t d1 = body.find('.'), d2 = body.find('.', d1 + 1);
    ref->link = Unhex(body.substr(0, d1));
    ref->owner = Unhex(body.substr(d1 + 1, d2 - d1 - 1));
    ref->name = Unhex(body.substr(d2 + 1));
    return close + 2;
}

// The state of taking the marks out of one statement.
struct Extraction {
    CVN_Translation* tr;
    std::size_t statement;
    std::vector<CVN_NumericBind> binds;
    std::string out;
    CVN_NumericBind current;
    std::size_t column_b = 0, column_e = 0, op_b = 0;
    CVN_NameRef name;
    bool subject = false;

    void TrimBlanks(std::size_t floor)
    {
        std::size_t end = out.size();
        while (end > floor && out[end - 1] == ' ')
            --end;
        out.erase(end);
    }

    // Handles the mark at in[i] if there is one; returns the index after it
    // (i when there is none).
    std::size_t Mark(const std::string& in, std::size_t i)
    {
        if (in.compare(i, 7, "/*cvn:n") == 0) {
            name = CVN_NameRef{};
            std::size_t next = ReadOpenMark(in, i + 7, &name, &subject);
            while (next < in.size() && in[next] == ' ')
                ++next;
            name.statement = statement;
            name.begin = out.size();
            return next;
        }
        if (in.compare(i, 9, kEndMark) == 0) {
            TrimBlanks(name.begin);
            name.end = out.size();
            if (subject && tr->object_ref < 0)
                tr->object_ref = static_cast<int>(tr->names.size());
            tr->names.push_back(name);
            return i + 9;
        }
        if (in.compare(i, 6, "/*cvn{") == 0) {
            current = CVN_NumericBind{};
            current.param = std::atoi(in.c_str() + i + 6);
            current.begin = out.size();
            std::size_t next = in.find("*/", i) + 2;
            while (next < in.size() && in[next] == ' ')
                ++next;
            column_b = out.size();
            return next;
        }
        if (in.compare(i, 6, "/*op*/") == 0) {
            column_e = out.size();
            while (column_e > column_b && out[column_e - 1] == ' ')
                --column_e;
            op_b = out.size();
            std::size_t next = i + 6;
            if (!out.empty() && out.back() == ' ' && next < in.size() && in[next] == ' ')
                ++next;  // one blank between the column and the operator
            return next;
        }
        if (in.compare(i, 5, "/*}*/") == 0) {
            TrimBlanks(current.begin);
            current.end = out.size();
            const std::string column = out.substr(column_b, column_e - column_b);
            std::string op = out.substr(op_b, current.end - op_b);
            op = op.substr(0, op.rfind(':'));
            while (!op.empty() && op.back() == ' ')
                op.pop_back();
            while (!op.empty() && op.front() == ' ')
                op.erase(0, 1);
            const std::string compared = column + " " + op + " CAST(:" + std::to_string(current.param) + " AS NUMERIC)";
            current.numeric = "(cvn_numchk(" + column + ") AND " + compared + ")";
            current.unchecked = "(" + compared + ")";
            current.column = column.substr(column.rfind('.') + 1);
            if (current.column.size() >= 2 && current.column.front() == '"' && current.column.back() == '"')
                current.column = current.column.substr(1, current.column.size() - 2);
            if (current.column.find('"') != std::string::npos)
                current.column.clear();  // a quoted name holding "." or '"': not matched, the check stays
            binds.push_back(current);
            return i + 5;
        }
        return i;
    }

    void Run(std::string* sql)
    {
        const std::string& in = *sql;
        out.reserve(in.size());
        for (std::size_t i = 0; i < in.size();) {
            const char c = in[i];
            if (c == '\'' || c == '"') {
                std::size_t j = i + 1;
                while (j < in.size() && !(in[j] == c && !(j + 1 < in.size() && in[j + 1] == c)))
                    j += in[j] == c ? 2 : 1;
                out.append(in, i, j + 1 - i);
                i = j + 1;
                continue;
            }
            if (c == '/') {
                const std::size_t next = Mark(in, i);
                if (next != i) {
                    i = next;
                    continue;
                }
            }
            out.push_back(c);
            ++i;
        }
        *sql = std::move(out);
    }
};

// The text that replaces a name: a quoted name, or a text literal for a
// sequence (the key of its row).
std::string EngineText(CVN_NameUse use, const std::string& engine)
{
    if (use == CVN_NAME_SEQUENCE || use == CVN_NAME_NEW_SEQUENCE)
        return Literal(engine);
    return Quoted(engine);
}

}  // namespace

void AppendName(Toks* out, const ObjectName& n, CVN_NameUse use, bool subject)
{
    if (!n.link.empty()) {
        out->push_back(n.link_token);
        out->push_back(Op("."));
    }
    out->push_back(Raw(OpenMark(use, subject, n.link, n.owner, n.name)));
    out->push_back(n.token);
    out->push_back(Raw(kEndMark));
}

std::string MarkedName(CVN_NameUse use, bool subject, const std::string& owner, const std::string& name)
{
    const std::string plain = use == CVN_NAME_SEQUENCE || use == CVN_NAME_NEW_SEQUENCE ? Literal(name) : Quoted(name);
    return OpenMark(use, subject, "", owner, name) + " " + plain + " " + kEndMark;
}

std::string Literal(const std::string& s)
{
    std::string q = "'";
    for (char c : s) {
        q += c;
        if (c == '\'')
            q += '\'';
    }
    return q + "'";
}

void ExtractMarks(CVN_Translation* tr)
{
    for (std::size_t k = 0; k < tr->statements.size(); ++k) {
        Extraction x;
        x.tr = tr;
        x.statement = k;
        x.Run(&tr->statements[k]);
        if (k == 0 && tr->statements.size() == 1)
            tr->numeric_binds = std::move(x.binds);
    }
}

}  // namespace cvn_dialect

std::string CVN_NumericVariant(const CVN_Translation& tr, const std::vector<std::size_t>& which)
{
    return CVN_StatementText(tr, 0, which, {});
}

std::string CVN_StatementText(const CVN_Translation& tr, std::size_t statement, const std::vector<std::size_t>& which,
                              const std::vector<std::string>& engine, const std::vector<std::size_t>& unchecked)
{
    struct Splice {
        std::size_t begin, end;
        std::string text;
    };
    std::vector<Splice> splices;
    if (statement == 0)
        for (std::size_t k : which) {
            const CVN_NumericBind& b = tr.numeric_binds.at(k);
            const bool plain = std::find(unchecked.begin(), unchecked.end(), k) != unchecked.end();
            splices.push_back({b.begin, b.end, plain ? b.unchecked : b.numeric});
        }
    if (!engine.empty())
        for (std::size_t k = 0; k < tr.names.size(); ++k)
            if (tr.names[k].statement == statement)
                splices.push_back(
                    {tr.names[k].begin, tr.names[k].end, cvn_dialect::EngineText(tr.names[k].use, engine.at(k))});
    std::sort(splices.begin(), splices.end(), [](const Splice& a, const Splice& b) { return a.begin < b.begin; });
    const std::string& base = tr.statements.at(statement);
    std::string out;
    out.reserve(base.size() + 16);
    std::size_t at = 0;
    for (const Splice& s : splices) {
        out.append(base, at, s.begin - at);
        out += s.text;
        at = s.end;
    }
    out.append(base, at, std::string::npos);
    return out;
}
