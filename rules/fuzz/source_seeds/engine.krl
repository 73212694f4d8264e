 #DEFINE LIMIT 10
TYPEDEF ENUM { red, green = 5, blue } colour;
ze_date_t d;
ON EXIT PRINT 1
SET DEBUG_FLAGS 'I';
PRINT LIMIT + blue;
