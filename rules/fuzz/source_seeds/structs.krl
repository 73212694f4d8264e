 STRUCT { ze_int_t x; ze_char_t n[2]; } p[3];
TYPEDEF STRUCT { ze_int_t x; ze_int_t y; } point;
point q;
{ q.x = 3; p[2].n[1] = 'z'; p[1].x = q.x + 1; }
PRINT p[1].x;
