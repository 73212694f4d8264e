// Throughput of the decimal numbers: arithmetic, conversions and comparison,
// each beside a reference in the same run (binary doubles, and Boost's
// 50-digit decimal float for the arithmetic) to show what exact decimal
// arithmetic in the database's byte format costs.
#include "basis35_number.h"

#include <benchmark/benchmark.h>
#include <boost/multiprecision/cpp_dec_float.hpp>

#include <charconv>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_main.h"

namespace {

using basis35::Number;
using Dec50 = boost::multiprecision::cpp_dec_float_50;

// Operands of everyday size (money, counts, ratios) and of full precision.
const char* kTexts[] = {"12.5",
                        "1234567.89",
                        "-0.0042",
                        "100",
                        "3.14159265358979323846264338327950288419",
                        "-98765432109876543210.123456789",
                        "7",
                        "0.333333333333333333333333333333333333333"};
// Numbers, Doubles and Decs each return one element per text in the same order, so an index taken
// modulo kCount names the same operand in every representation. None of the texts is zero, which
// the dividing benchmarks rely on.
constexpr int kCount = sizeof kTexts / sizeof kTexts[0];

std::vector<Number> Numbers()
{
    std::vector<Number> v(kCount);
    for (int i = 0; i < kCount; ++i)
        basis35::FromText(kTexts[i], v[i]);
    return v;
}

// strtod rounds each text to the nearest double: 12.5, 100 and 7 are exact, while the 39-digit
// texts keep only about 17 significant digits.
std::vector<double> Doubles()
{
    std::vector<double> v(kCount);
    for (int i = 0; i < kCount; ++i)
        v[i] = std::strtod(kTexts[i], nullptr);
    return v;
}

// Built from the text rather than from a double, so the 39-digit operands keep all their digits.
std::vector<Dec50> Decs()
{
    std::vector<Dec50> v;
    for (const char* t : kTexts)
        v.emplace_back(t);
    return v;
}

// Everyday operands (up to a dozen digits) and full-precision ones (38 to
// 40 digits), measured apart: the first stay in 128-bit arithmetic.
const char* kEveryday[] = {"12.5", "1234567.89", "-0.0042", "100", "7", "-31.25", "0.001", "99999.99"};
const char* kFull[] = {"3.14159265358979323846264338327950288419", "-98765432109876543210.1234567890123456789",
                       "0.333333333333333333333333333333333333333", "27182818284590452353602874713526624977.57"};

// Op is a template argument, so each instance calls one operation known at compile time. Full
// picks the operand set before timing starts, which leaves parsing out of the figure.
template <basis35::Status (*Op)(const Number&, const Number&, Number&), bool Full>
void BM_Basis35(benchmark::State& state)
{
    std::vector<Number> v;
    // The element is added first and parsed in place. back() is fetched anew on each call, so a
    // reallocation of v leaves no stale reference.
    auto add = [&v](const char* t) {
        v.emplace_back();
        basis35::FromText(t, v.back());
    };
    if (Full) {
        for (const char* t : kFull)
            add(t);
    } else {
        for (const char* t : kEveryday)
            add(t);
    }
    // 8 for the everyday set, 4 for the full one. The second operand lies three places on,
    // wrapping round: with 8, i = 5 pairs -31.25 with 12.5; with 4, i = 1 pairs the second number
    // with the first. As 3 is no multiple of either count, a number never meets itself, and a set
    // whose size divides 3 would break that.
    const int count = static_cast<int>(v.size());
    Number r;
    int i = 0;
    for (auto _ : state) {
        // Both the status and r are kept alive, otherwise the compiler could drop work whose
        // result nobody reads.
        benchmark::DoNotOptimize(Op(v[i % count], v[(i + 3) % count], r));
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_Basis35<basis35::Add, false>)->Name("basis35/Add/everyday");
BENCHMARK(BM_Basis35<basis35::Add, true>)->Name("basis35/Add/full");
BENCHMARK(BM_Basis35<basis35::Sub, false>)->Name("basis35/Sub/everyday");
BENCHMARK(BM_Basis35<basis35::Sub, true>)->Name("basis35/Sub/full");
BENCHMARK(BM_Basis35<basis35::Mul, false>)->Name("basis35/Mul/everyday");
BENCHMARK(BM_Basis35<basis35::Mul, true>)->Name("basis35/Mul/full");
BENCHMARK(BM_Basis35<basis35::Div, false>)->Name("basis35/Div/everyday");
BENCHMARK(BM_Basis35<basis35::Div, true>)->Name("basis35/Div/full");
BENCHMARK(BM_Basis35<basis35::Mod, false>)->Name("basis35/Mod/everyday");
BENCHMARK(BM_Basis35<basis35::Mod, true>)->Name("basis35/Mod/full");

void BM_Basis35Compare(benchmark::State& state)
{
    auto v = Numbers();
    int i = 0;
    for (auto _ : state) {
        // The mixed kTexts give pairs of unlike sign and size, such as 12.5 with 100 (i = 0) and
        // 0.333... with -0.0042 (i = 7). No pair is equal, so the figure says nothing about equal
        // operands.
        benchmark::DoNotOptimize(basis35::Compare(v[i % kCount], v[(i + 3) % kCount]));
        ++i;
    }
}
BENCHMARK(BM_Basis35Compare)->Name("basis35/Compare");

void BM_Basis35Ln(benchmark::State& state)
{
    // One fixed positive argument, as a logarithm needs, so the figure holds for this input and
    // not for a mix.
    Number x, r;
    basis35::FromText("1234.5678", x);
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::Ln(x, r));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Basis35Ln)->Name("basis35/Ln");

void BM_Basis35Exp(benchmark::State& state)
{
    // A single argument again; the result is about 230 thousand, far from overflow.
    Number x, r;
    basis35::FromText("12.345678", x);
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::Exp(x, r));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Basis35Exp)->Name("basis35/Exp");

void BM_Basis35FromText(benchmark::State& state)
{
    Number r;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::FromText(kTexts[i++ % kCount], r));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Basis35FromText)->Name("basis35/FromText");

void BM_Basis35ToText(benchmark::State& state)
{
    auto v = Numbers();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(basis35::ToText(v[i++ % kCount]));
}
BENCHMARK(BM_Basis35ToText)->Name("basis35/ToText");

void BM_Basis35FromInt(benchmark::State& state)
{
    Number r;
    std::int64_t i = 0;
    for (auto _ : state) {
        // The inputs run 0, 7919, 15838 and so on, so their digit count grows with the number of
        // iterations. The 64-bit product would overflow only after about 10^15 passes.
        benchmark::DoNotOptimize(basis35::FromInt64(i++ * 7919, r));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Basis35FromInt)->Name("basis35/FromInt64");

void BM_Basis35ToInt(benchmark::State& state)
{
    // One of the eight operands, -98765432109876543210.123456789, lies outside the 32-bit range,
    // so the average includes that case beside the fractions and negatives.
    auto v = Numbers();
    std::int32_t out = 0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::ToInt32(v[i++ % kCount], out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Basis35ToInt)->Name("basis35/ToInt32");

void BM_Basis35FromDouble(benchmark::State& state)
{
    auto d = Doubles();
    Number r;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::FromDouble(d[i++ % kCount], r));
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Basis35FromDouble)->Name("basis35/FromDouble");

void BM_Basis35ToDouble(benchmark::State& state)
{
    auto v = Numbers();
    double out = 0;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(basis35::ToDouble(v[i++ % kCount], out));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_Basis35ToDouble)->Name("basis35/ToDouble");

// References.

void BM_DoubleAdd(benchmark::State& state)
{
    // The operands come from kTexts, not from the separate everyday and full sets that BM_Basis35
    // uses.
    auto d = Doubles();
    int i = 0;
    for (auto _ : state) {
        double r = d[i % kCount] + d[(i + 3) % kCount];
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_DoubleAdd)->Name("reference/double/Add");

void BM_DoubleDiv(benchmark::State& state)
{
    auto d = Doubles();
    int i = 0;
    for (auto _ : state) {
        double r = d[i % kCount] / d[(i + 3) % kCount];
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_DoubleDiv)->Name("reference/double/Div");

void BM_DoubleFromText(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::strtod(kTexts[i++ % kCount], nullptr));
}
BENCHMARK(BM_DoubleFromText)->Name("reference/double/FromText");

void BM_DoubleToText(benchmark::State& state)
{
    auto d = Doubles();
    // to_chars writes the shortest text that reads back as the same double, at most 24 characters,
    // so 64 always suffice. It adds no terminator; the end is res.ptr.
    char buf[64];
    int i = 0;
    for (auto _ : state) {
        auto res = std::to_chars(buf, buf + sizeof buf, d[i++ % kCount]);
        benchmark::DoNotOptimize(res.ptr);
    }
}
BENCHMARK(BM_DoubleToText)->Name("reference/double/ToText");

template <int Which>
void BM_Dec50(benchmark::State& state)
{
    auto v = Decs();
    int i = 0;
    for (auto _ : state) {
        const Dec50& a = v[i % kCount];
        const Dec50& b = v[(i + 3) % kCount];
        // Which is 0 for add, 1 for multiply and anything else for divide. Boost's operators
        // return unevaluated expressions of differing types; wrapping each in Dec50 gives the
        // conditional one common type and forces the calculation inside the timed loop.
        Dec50 r = Which == 0 ? Dec50(a + b) : Which == 1 ? Dec50(a * b) : Dec50(a / b);
        benchmark::DoNotOptimize(r);
        ++i;
    }
}
BENCHMARK(BM_Dec50<0>)->Name("reference/cpp_dec_float_50/Add");
BENCHMARK(BM_Dec50<1>)->Name("reference/cpp_dec_float_50/Mul");
BENCHMARK(BM_Dec50<2>)->Name("reference/cpp_dec_float_50/Div");

}  // namespace

// Stays outside the unnamed namespace because it defines main, which must be global.
ZE_BENCH_MAIN()
