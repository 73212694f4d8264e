-- The sample session's schema OE: the definitions of the demo instance's
-- schema OE as the tool exports them (Export with the SQL data).

CREATE CLUSTER OE.CUSTOMER_HASH
   (CUSTOMER_ID                             NUMBER(6))
    HASHKEYS 503
    TABLESPACE USERS
    PCTFREE 10
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    SIZE 256
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE CLUSTER OE.ITEM_HASH
   (ORDER_ID                                NUMBER(12),
    LINE_ITEM_ID                            NUMBER(3))
    HASH IS MOD(ORDER_ID * 1000 + LINE_ITEM_ID, 2003) HASHKEYS 2003
    TABLESPACE USERS
    PCTFREE 5
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    SIZE 128
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE CLUSTER OE.ORDER_HASH
   (ORDER_ID                                NUMBER(12))
    HASH IS ORDER_ID HASHKEYS 1009
    TABLESPACE USERS
    PCTFREE 10
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    SIZE 512
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE CLUSTER OE.PRODUCT_CLUSTER
   (CATEGORY_ID                             NUMBER(4))
    INDEX
    TABLESPACE USERS
    PCTFREE 10
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    SIZE 2048
    STORAGE (
        INITIAL 102400
        NEXT 102400
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 0
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE CLUSTER OE.STOCK_CLUSTER
   (PRODUCT_ID                              NUMBER(6),
    WAREHOUSE_ID                            NUMBER(3))
    INDEX
    TABLESPACE USERS
    PCTFREE 10
    PCTUSED 40
    INITRANS 2
    MAXTRANS 255
    SIZE 1024
    STORAGE (
        INITIAL 10240
        NEXT 10240
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE TABLE OE.CATEGORIES
   (CATEGORY_ID                             NUMBER(4),
    CATEGORY_NAME                           VARCHAR2(50),
    PARENT_ID                               NUMBER(4),
    CONSTRAINT CATEGORIES_PK
        PRIMARY KEY (CATEGORY_ID) USING INDEX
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
    CLUSTER OE.PRODUCT_CLUSTER(CATEGORY_ID);

CREATE TABLE OE.COUNTRIES
   (COUNTRY_ID                              CHAR(2),
    COUNTRY_NAME                            VARCHAR2(40),
    REGION_ID                               NUMBER(4),
    CONSTRAINT COUNTRIES_PK
        PRIMARY KEY (COUNTRY_ID) USING INDEX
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
    CONSTRAINT COUNTRIES_REGION_FK
        FOREIGN KEY (REGION_ID)
        REFERENCES OE.REGIONS (REGION_ID))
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

CREATE TABLE OE.CUSTOMERS
   (CUSTOMER_ID                             NUMBER(6),
    CUST_FIRST_NAME                         VARCHAR2(20),
    CUST_LAST_NAME                          VARCHAR2(20),
    COUNTRY_ID                              CHAR(2),
    CITY                                    VARCHAR2(30),
    CREDIT_LIMIT                            NUMBER(9,2),
    CUST_EMAIL                              VARCHAR2(30),
    ACCOUNT_MGR_ID                          NUMBER(6),
    CREATED                                 DATE,
    CONSTRAINT CUSTOMERS_PK
        PRIMARY KEY (CUSTOMER_ID) USING INDEX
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
    CONSTRAINT CUSTOMERS_COUNTRY_FK
        FOREIGN KEY (COUNTRY_ID)
        REFERENCES OE.COUNTRIES (COUNTRY_ID))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 102400
        NEXT 102400
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 0
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE VIEW OE.CUSTOMER_CREDIT_BANDS
    (CUSTOMER_ID,CREDIT_BAND_01,CREDIT_BAND_02,CREDIT_BAND_03,
    CREDIT_BAND_04,CREDIT_BAND_05,CREDIT_BAND_06,CREDIT_BAND_07,
    CREDIT_BAND_08,CREDIT_BAND_09,CREDIT_BAND_10,CREDIT_BAND_11,
    CREDIT_BAND_12,CREDIT_BAND_13,CREDIT_BAND_14,CREDIT_BAND_15,
    CREDIT_BAND_16,CREDIT_BAND_17,CREDIT_BAND_18,CREDIT_BAND_19,
    CREDIT_BAND_20,CREDIT_BAND_21,CREDIT_BAND_22,CREDIT_BAND_23,
    CREDIT_BAND_24,CREDIT_BAND_25,CREDIT_BAND_26,CREDIT_BAND_27,
    CREDIT_BAND_28,CREDIT_BAND_29,CREDIT_BAND_30,CREDIT_BAND_31,
    CREDIT_BAND_32,CREDIT_BAND_33,CREDIT_BAND_34,CREDIT_BAND_35,
    CREDIT_BAND_36,CREDIT_BAND_37,CREDIT_BAND_38,CREDIT_BAND_39,
    CREDIT_BAND_40)
    AS SELECT CUSTOMER_ID, DECODE(SIGN(CREDIT_LIMIT - 1000), 1,
                           'credit above 1000',
                           'credit up to 1000')
       CREDIT_BAND_01, DECODE(SIGN(CREDIT_LIMIT - 2000), 1,
                              'credit above 2000',
                              'credit up to 2000')
       CREDIT_BAND_02, DECODE(SIGN(CREDIT_LIMIT - 3000), 1,
                              'credit above 3000',
                              'credit up to 3000')
       CREDIT_BAND_03, DECODE(SIGN(CREDIT_LIMIT - 4000), 1,
                              'credit above 4000',
                              'credit up to 4000')
       CREDIT_BAND_04, DECODE(SIGN(CREDIT_LIMIT - 5000), 1,
                              'credit above 5000',
                              'credit up to 5000')
       CREDIT_BAND_05, DECODE(SIGN(CREDIT_LIMIT - 6000), 1,
                              'credit above 6000',
                              'credit up to 6000')
       CREDIT_BAND_06, DECODE(SIGN(CREDIT_LIMIT - 7000), 1,
                              'credit above 7000',
                              'credit up to 7000')
       CREDIT_BAND_07, DECODE(SIGN(CREDIT_LIMIT - 8000), 1,
                              'credit above 8000',
                              'credit up to 8000')
       CREDIT_BAND_08, DECODE(SIGN(CREDIT_LIMIT - 9000), 1,
                              'credit above 9000',
                              'credit up to 9000')
       CREDIT_BAND_09, DECODE(SIGN(CREDIT_LIMIT - 10000), 1,
                              'credit above 10000',
                              'credit up to 10000')
       CREDIT_BAND_10, DECODE(SIGN(CREDIT_LIMIT - 11000), 1,
                              'credit above 11000',
                              'credit up to 11000')
       CREDIT_BAND_11, DECODE(SIGN(CREDIT_LIMIT - 12000), 1,
                              'credit above 12000',
                              'credit up to 12000')
       CREDIT_BAND_12, DECODE(SIGN(CREDIT_LIMIT - 13000), 1,
                              'credit above 13000',
                              'credit up to 13000')
       CREDIT_BAND_13, DECODE(SIGN(CREDIT_LIMIT - 14000), 1,
                              'credit above 14000',
                              'credit up to 14000')
       CREDIT_BAND_14, DECODE(SIGN(CREDIT_LIMIT - 15000), 1,
                              'credit above 15000',
                              'credit up to 15000')
       CREDIT_BAND_15, DECODE(SIGN(CREDIT_LIMIT - 16000), 1,
                              'credit above 16000',
                              'credit up to 16000')
       CREDIT_BAND_16, DECODE(SIGN(CREDIT_LIMIT - 17000), 1,
                              'credit above 17000',
                              'credit up to 17000')
       CREDIT_BAND_17, DECODE(SIGN(CREDIT_LIMIT - 18000), 1,
                              'credit above 18000',
                              'credit up to 18000')
       CREDIT_BAND_18, DECODE(SIGN(CREDIT_LIMIT - 19000), 1,
                              'credit above 19000',
                              'credit up to 19000')
       CREDIT_BAND_19, DECODE(SIGN(CREDIT_LIMIT - 20000), 1,
                              'credit above 20000',
                              'credit up to 20000')
       CREDIT_BAND_20, DECODE(SIGN(CREDIT_LIMIT - 21000), 1,
                              'credit above 21000',
                              'credit up to 21000')
       CREDIT_BAND_21, DECODE(SIGN(CREDIT_LIMIT - 22000), 1,
                              'credit above 22000',
                              'credit up to 22000')
       CREDIT_BAND_22, DECODE(SIGN(CREDIT_LIMIT - 23000), 1,
                              'credit above 23000',
                              'credit up to 23000')
       CREDIT_BAND_23, DECODE(SIGN(CREDIT_LIMIT - 24000), 1,
                              'credit above 24000',
                              'credit up to 24000')
       CREDIT_BAND_24, DECODE(SIGN(CREDIT_LIMIT - 25000), 1,
                              'credit above 25000',
                              'credit up to 25000')
       CREDIT_BAND_25, DECODE(SIGN(CREDIT_LIMIT - 26000), 1,
                              'credit above 26000',
                              'credit up to 26000')
       CREDIT_BAND_26, DECODE(SIGN(CREDIT_LIMIT - 27000), 1,
                              'credit above 27000',
                              'credit up to 27000')
       CREDIT_BAND_27, DECODE(SIGN(CREDIT_LIMIT - 28000), 1,
                              'credit above 28000',
                              'credit up to 28000')
       CREDIT_BAND_28, DECODE(SIGN(CREDIT_LIMIT - 29000), 1,
                              'credit above 29000',
                              'credit up to 29000')
       CREDIT_BAND_29, DECODE(SIGN(CREDIT_LIMIT - 30000), 1,
                              'credit above 30000',
                              'credit up to 30000')
       CREDIT_BAND_30, DECODE(SIGN(CREDIT_LIMIT - 31000), 1,
                              'credit above 31000',
                              'credit up to 31000')
       CREDIT_BAND_31, DECODE(SIGN(CREDIT_LIMIT - 32000), 1,
                              'credit above 32000',
                              'credit up to 32000')
       CREDIT_BAND_32, DECODE(SIGN(CREDIT_LIMIT - 33000), 1,
                              'credit above 33000',
                              'credit up to 33000')
       CREDIT_BAND_33, DECODE(SIGN(CREDIT_LIMIT - 34000), 1,
                              'credit above 34000',
                              'credit up to 34000')
       CREDIT_BAND_34, DECODE(SIGN(CREDIT_LIMIT - 35000), 1,
                              'credit above 35000',
                              'credit up to 35000')
       CREDIT_BAND_35, DECODE(SIGN(CREDIT_LIMIT - 36000), 1,
                              'credit above 36000',
                              'credit up to 36000')
       CREDIT_BAND_36, DECODE(SIGN(CREDIT_LIMIT - 37000), 1,
                              'credit above 37000',
                              'credit up to 37000')
       CREDIT_BAND_37, DECODE(SIGN(CREDIT_LIMIT - 38000), 1,
                              'credit above 38000',
                              'credit up to 38000')
       CREDIT_BAND_38, DECODE(SIGN(CREDIT_LIMIT - 39000), 1,
                              'credit above 39000',
                              'credit up to 39000')
       CREDIT_BAND_39, DECODE(SIGN(CREDIT_LIMIT - 40000), 1,
                              'credit above 40000',
                              'credit up to 40000')
       CREDIT_BAND_40
    FROM OE.CUSTOMERS;

CREATE TABLE OE.INVENTORIES
   (PRODUCT_ID                              NUMBER(6),
    WAREHOUSE_ID                            NUMBER(3),
    QUANTITY_ON_HAND                        NUMBER(8),
    CONSTRAINT INVENTORIES_PK
        PRIMARY KEY (PRODUCT_ID,WAREHOUSE_ID) USING INDEX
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
    CONSTRAINT INVENTORIES_PRODUCT_FK
        FOREIGN KEY (PRODUCT_ID)
        REFERENCES OE.PRODUCTS (PRODUCT_ID),
    CONSTRAINT INVENTORIES_WAREHOUSE_FK
        FOREIGN KEY (WAREHOUSE_ID)
        REFERENCES OE.WAREHOUSES (WAREHOUSE_ID))
    CLUSTER OE.STOCK_CLUSTER(PRODUCT_ID, WAREHOUSE_ID);

CREATE TABLE OE.ORDERS
   (ORDER_ID                                NUMBER(12),
    ORDER_DATE                              DATE,
    ORDER_MODE                              VARCHAR2(8),
    CUSTOMER_ID                             NUMBER(6),
    ORDER_STATUS                            NUMBER(2),
    ORDER_TOTAL                             NUMBER(10,2),
    SALES_REP_ID                            NUMBER(6),
    CONSTRAINT ORDERS_PK
        PRIMARY KEY (ORDER_ID) USING INDEX
            PCTFREE 10
            INITRANS 2
            MAXTRANS 255
            TABLESPACE OE_INDEX
            STORAGE (
                INITIAL 51200
                NEXT 51200
                MINEXTENTS 1
                MAXEXTENTS 121
                PCTINCREASE 0
                FREELISTS 1
                FREELIST GROUPS 1),
    CONSTRAINT ORDERS_CUSTOMER_FK
        FOREIGN KEY (CUSTOMER_ID)
        REFERENCES OE.CUSTOMERS (CUSTOMER_ID))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 512000
        NEXT 512000
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 50
        FREELISTS 4
        FREELIST GROUPS 1);

CREATE TABLE OE.ORDER_ITEMS
   (ORDER_ID                                NUMBER(12),
    LINE_ITEM_ID                            NUMBER(3),
    PRODUCT_ID                              NUMBER(6),
    UNIT_PRICE                              NUMBER(8,2),
    QUANTITY                                NUMBER(8),
    CONSTRAINT ORDER_ITEMS_PK
        PRIMARY KEY (ORDER_ID,LINE_ITEM_ID) USING INDEX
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
    CONSTRAINT ORDER_ITEMS_ORDER_FK
        FOREIGN KEY (ORDER_ID)
        REFERENCES OE.ORDERS (ORDER_ID),
    CONSTRAINT ORDER_ITEMS_PRODUCT_FK
        FOREIGN KEY (PRODUCT_ID)
        REFERENCES OE.PRODUCTS (PRODUCT_ID))
    PCTFREE 10
    PCTUSED 40
    INITRANS 1
    MAXTRANS 255
    TABLESPACE USERS
    STORAGE (
        INITIAL 1048576
        NEXT 1048576
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 0
        FREELISTS 4
        FREELIST GROUPS 2);

CREATE VIEW OE.ORDER_TOTALS
    (ORDER_ID,CUSTOMER_ID,TOTAL)
    AS SELECT O.ORDER_ID, O.CUSTOMER_ID, SUM(I.UNIT_PRICE *
       I.QUANTITY) TOTAL
    FROM OE.ORDERS O, OE.ORDER_ITEMS I
    WHERE I.ORDER_ID = O.ORDER_ID
    GROUP BY O.ORDER_ID, O.CUSTOMER_ID;

CREATE TABLE OE.PRODUCTS
   (PRODUCT_ID                              NUMBER(6),
    PRODUCT_NAME                            VARCHAR2(50),
    CATEGORY_ID                             NUMBER(4),
    LIST_PRICE                              NUMBER(8,2),
    MIN_PRICE                               NUMBER(8,2),
    PRODUCT_STATUS                          VARCHAR2(20),
    WARRANTY_MONTHS                         NUMBER(3),
    CONSTRAINT PRODUCTS_PK
        PRIMARY KEY (PRODUCT_ID) USING INDEX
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
    CONSTRAINT PRODUCTS_NAME_UK
        UNIQUE (PRODUCT_NAME) USING INDEX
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
    CONSTRAINT PRODUCTS_CATEGORY_FK
        FOREIGN KEY (CATEGORY_ID)
        REFERENCES OE.CATEGORIES (CATEGORY_ID))
    CLUSTER OE.PRODUCT_CLUSTER(CATEGORY_ID);

CREATE VIEW OE.PRODUCT_STOCK
    (PRODUCT_ID,PRODUCT_NAME,QUANTITY)
    AS SELECT P.PRODUCT_ID, P.PRODUCT_NAME, SUM(I.QUANTITY_ON_HAND)
       QUANTITY
    FROM OE.PRODUCTS P, OE.INVENTORIES I
    WHERE I.PRODUCT_ID = P.PRODUCT_ID
    GROUP BY P.PRODUCT_ID, P.PRODUCT_NAME;

CREATE TABLE OE.PROMOTIONS
   (PROMO_ID                                NUMBER(6),
    PROMO_NAME                              VARCHAR2(20),
    DISCOUNT                                NUMBER(4,2),
    CONSTRAINT PROMOTIONS_PK
        PRIMARY KEY (PROMO_ID) USING INDEX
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

CREATE TABLE OE.REGIONS
   (REGION_ID                               NUMBER(4),
    REGION_NAME                             VARCHAR2(25),
    CONSTRAINT REGIONS_PK
        PRIMARY KEY (REGION_ID) USING INDEX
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

CREATE TABLE OE.WAREHOUSES
   (WAREHOUSE_ID                            NUMBER(3),
    WAREHOUSE_NAME                          VARCHAR2(35),
    COUNTRY_ID                              CHAR(2),
    CONSTRAINT WAREHOUSES_PK
        PRIMARY KEY (WAREHOUSE_ID) USING INDEX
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
    CONSTRAINT WAREHOUSES_COUNTRY_FK
        FOREIGN KEY (COUNTRY_ID)
        REFERENCES OE.COUNTRIES (COUNTRY_ID))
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

CREATE TABLE OE."order notes"
   ("note_id"                               NUMBER(6),
    "Note Text"                             VARCHAR2(200),
    "say ""when"""                          VARCHAR2(10),
    ORDER_ID                                NUMBER(12),
    CONSTRAINT "order notes pk"
        PRIMARY KEY ("note_id") USING INDEX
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

CREATE INDEX OE.CUSTOMERS_COUNTRY_CITY_IX
     ON OE.CUSTOMERS
        (COUNTRY_ID,
         CITY)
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

CREATE INDEX OE.CUSTOMERS_NAME_IX
     ON OE.CUSTOMERS
        (CUST_LAST_NAME,
         CUST_FIRST_NAME)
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

CREATE INDEX OE.ORDERS_DATE_IX
     ON OE.ORDERS
        (ORDER_DATE)
    TABLESPACE OE_INDEX
    PCTFREE 10
    INITRANS 2
    MAXTRANS 255
    STORAGE (
        INITIAL 51200
        NEXT 51200
        MINEXTENTS 1
        MAXEXTENTS 121
        PCTINCREASE 0
        FREELISTS 1
        FREELIST GROUPS 1);

CREATE INDEX OE.ORDERS_STATUS_DATE_IX
     ON OE.ORDERS
        (ORDER_STATUS,
         ORDER_DATE)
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

CREATE INDEX OE.PRODUCTS_CATEGORY_IX
     ON OE.PRODUCTS
        (CATEGORY_ID)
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

CREATE INDEX OE.PRODUCT_CLUSTER_IX
     ON CLUSTER OE.PRODUCT_CLUSTER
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

CREATE INDEX OE.STOCK_CLUSTER_IX
     ON CLUSTER OE.STOCK_CLUSTER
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

CREATE INDEX OE."order notes text"
     ON OE."order notes"
        ("Note Text",
         "say ""when""")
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

CREATE SEQUENCE OE.CUSTOMERS_SEQ;

CREATE SEQUENCE OE.ORDERS_SEQ;

CREATE FUNCTION OE.ORDER_VALUE;
