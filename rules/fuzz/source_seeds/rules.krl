 PROCEDURE fact(n) { IF (n < 2) RETURN(1); RETURN(n * fact(n - 1)); }
RULE check() { DEPENDS ON RULE other (SUCCESS) { ON MATCH ok = 1; } }
RULE other() { RETURN(SUCCESS); }
PRINT fact(6);
{ ze_int_t k; FOR (k = 0; k < 5; k++) { IF (k == 3) BREAK; } }
{ ze_int_t w = 0; WHILE (w < 4) w++; }
