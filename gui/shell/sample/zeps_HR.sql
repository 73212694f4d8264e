-- The sample session's schema HR: the definitions of the demo instance's
-- schema HR as the tool exports them (Export with the SQL data).

CREATE CLUSTER HR.JOB_HASH
   (JOB_ID                                  VARCHAR2(10))
    HASHKEYS 53
    TABLESPACE USERS
    PCTFREE 10
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE TABLE HR.DEPARTMENTS
   (DEPARTMENT_ID                           NUMBER(4),
    DEPARTMENT_NAME                         VARCHAR2(30),
    MANAGER_ID                              NUMBER(6),
    LOCATION                                VARCHAR2(30),
    CONSTRAINT DEPARTMENTS_PK
        PRIMARY KEY (DEPARTMENT_ID) USING INDEX
            PCTFREE 10
            INITRANS 2
            MAXTRANS 255
            TABLESPACE USERS
            STORAGE (
                INITIAL 10240
                NEXT 10240
                MINEXTENTS 1
                MAXEXTENTS 121
                PCTINCREASE 50
                FREELISTS 1
                FREELIST GROUPS 1))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE TABLE HR.EMPLOYEES
   (EMPLOYEE_ID                             NUMBER(6),
    FIRST_NAME                              VARCHAR2(20),
    LAST_NAME                               VARCHAR2(25),
    EMAIL                                   VARCHAR2(25),
    HIRE_DATE                               DATE,
    JOB_ID                                  VARCHAR2(10),
    SALARY                                  NUMBER(8,2),
    MANAGER_ID                              NUMBER(6),
    DEPARTMENT_ID                           NUMBER(4),
    CONSTRAINT EMPLOYEES_PK
        PRIMARY KEY (EMPLOYEE_ID) USING INDEX
            PCTFREE 10
            INITRANS 2
            MAXTRANS 255
            TABLESPACE USERS
            STORAGE (
                INITIAL 10240
                NEXT 10240
                MINEXTENTS 1
                MAXEXTENTS 121
                PCTINCREASE 50
                FREELISTS 1
                FREELIST GROUPS 1),
    CONSTRAINT EMPLOYEES_EMAIL_UK
        UNIQUE (EMAIL) USING INDEX
            PCTFREE 10
            INITRANS 2
            MAXTRANS 255
            TABLESPACE USERS
            STORAGE (
                INITIAL 10240
                NEXT 10240
                MINEXTENTS 1
                MAXEXTENTS 121
                PCTINCREASE 50
                FREELISTS 1
                FREELIST GROUPS 1),
    CONSTRAINT EMPLOYEES_JOB_FK
        FOREIGN KEY (JOB_ID)
        REFERENCES HR.JOBS (JOB_ID),
    CONSTRAINT EMPLOYEES_DEPT_FK
        FOREIGN KEY (DEPARTMENT_ID)
        REFERENCES HR.DEPARTMENTS (DEPARTMENT_ID))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE VIEW HR.EMP_DETAILS
    (EMPLOYEE_ID,LAST_NAME,DEPARTMENT_NAME,JOB_TITLE)
    AS SELECT E.EMPLOYEE_ID, E.LAST_NAME, D.DEPARTMENT_NAME,
       J.JOB_TITLE
    FROM HR.EMPLOYEES E, HR.DEPARTMENTS D, HR.JOBS J
    WHERE E.DEPARTMENT_ID = D.DEPARTMENT_ID
          AND E.JOB_ID = J.JOB_ID;

CREATE TABLE HR.JOBS
   (JOB_ID                                  VARCHAR2(10),
    JOB_TITLE                               VARCHAR2(35),
    MIN_SALARY                              NUMBER(6),
    MAX_SALARY                              NUMBER(6),
    CONSTRAINT JOBS_PK
        PRIMARY KEY (JOB_ID) USING INDEX
            PCTFREE 10
            INITRANS 2
            MAXTRANS 255
            TABLESPACE USERS
            STORAGE (
                INITIAL 10240
                NEXT 10240
                MINEXTENTS 1
                MAXEXTENTS 121
                PCTINCREASE 50
                FREELISTS 1
                FREELIST GROUPS 1),
    CONSTRAINT JOBS_TITLE_UK
        UNIQUE (JOB_TITLE))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE INDEX HR.EMPLOYEES_DEPT_IX
     ON HR.EMPLOYEES
        (DEPARTMENT_ID)
    TABLESPACE USERS
    PCTFREE 10
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE INDEX HR.EMPLOYEES_NAME_IX
     ON HR.EMPLOYEES
        (LAST_NAME,
         FIRST_NAME)
    TABLESPACE USERS
    PCTFREE 10
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE INDEX HR.JOBS_SALARY_IX
     ON HR.JOBS
        (MIN_SALARY,
         MAX_SALARY)
    TABLESPACE USERS
    PCTFREE 10
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE UNIQUE INDEX HR.JOBS_TITLE_UX
     ON HR.JOBS
        (JOB_TITLE)
    TABLESPACE USERS
    PCTFREE 10
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE SYNONYM HR.CATALOGUE
    FOR "PUBLIC".CATALOGUE;

CREATE SYNONYM HR.ORDERS
    FOR OE.ORDERS;

CREATE SEQUENCE HR.EMPLOYEES_SEQ;

CREATE FUNCTION HR.YEARS_OF_SERVICE;
