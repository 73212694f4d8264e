 ze_char_t code = 'ze_int_t z = 1; PRINT z;';
EXECUTE(code);
{ ze_char_t c = 'PRINT 2;'; *c; }
SWITCH (3) { CASE 3: PRINT 3; BREAK; DEFAULT: PRINT 0; }
PRINT STRLEN('abc'), SUBSTR('abcdef', 2, 3), MIN(1, 2), 7 % 3, 1 << 4;
