REMARK GX/SQL blocks. An EXIT statement on a line of its own is a statement,
REMARK not the end of the input.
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
        N := N - 1;
        EXIT WHEN N = 5;
        EXIT;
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
