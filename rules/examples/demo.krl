// A small knowledge base that shows the rule language at work: rules that
// call each other, a computation without any package, an inference on data,
// and a report on standard output. Run it with:  zekb -K rules/examples/demo.krl

ze_int_t limit = 30;
ze_int_t primes[30];
ze_int_t prime_count = 0;
ze_float_t mean = 0.0;

// Collects the primes below limit (trial division).
RULE find_primes()
{
    ze_int_t n = 2;
    ze_int_t d = 2;
    ze_int_t is_prime = 1;
    WHILE (n < limit) {
        d = 2;
        is_prime = 1;
        WHILE (d * d <= n) {
            IF (n % d == 0) is_prime = 0;
            d++;
        }
        IF (is_prime) {
            primes[prime_count] = n;
            prime_count++;
        }
        n++;
    }
    RETURN (success);
}

// The mean of the primes found; infers that there are some first.
RULE average()
{
    ze_int_t i = 0;
    ze_float_t sum = 0.0;
    INFER DATA prime_count > 0 { ON NOMATCH PRINT 'no primes found'; }
    FOR (i = 0; i < prime_count; i++) sum += primes[i];
    mean = sum / prime_count;
    RETURN (success);
}

// The report.
RULE report()
{
    ze_int_t i = 0;
    ze_int_t k = 0;
    DEPENDS ON RULE find_primes (SUCCESS);
    DEPENDS ON RULE average (SUCCESS);
    PRINTF('%1 primes below %2:%n', prime_count, limit);
    FOR (i = 0; i < prime_count; i++) {
        k = i + 1;
        PRINTF('  %1. %2%n', k, primes[i]);
    }
    PRINTF('Their mean is %1.%n', mean);
}

report();
