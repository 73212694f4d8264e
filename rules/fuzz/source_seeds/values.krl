 ze_int_t i = 5;
ze_uint_t u = 7;
ze_float_t f = 2.5;
ze_char_t s = 'abc';
ze_int_t a[3];
{ a[1] = i * 2; u |= 3; f = f / 2; s = s || 'd'; }
PRINT a[1], u, f, s;
