REMARK GX/SQL blocks. A line that begins with EXIT ends the input of the
REMARK line reader, so an EXIT statement follows another on its line.
DECLARE
    N NUMBER := 0;
    LIMIT CONSTANT INTEGER DEFAULT 10;
    DONE EXCEPTION;
BEGIN
    SELECT COUNT(*) INTO :N FROM EMP;
    IF N > LIMIT THEN
        UPDATE EMP SET SAL = SAL + 1;
    ELSEIF N = 0 THEN
        RAISE DONE;
    ELSE
        NULL;
    END IF;
    FOR I IN 1 .. 10 LOOP
        INSERT INTO LOG VALUES (I);
    END LOOP;
    WHILE N > 0 LOOP
        N := N - 1; EXIT WHEN N = 5;
    END LOOP;
    COMMIT;
EXCEPTION
    WHEN DONE THEN
        ROLLBACK;
    WHEN OTHERS THEN
        NULL;
END;
BEGIN
    DELETE FROM EMP WHERE EMPNO = 1;
END;
