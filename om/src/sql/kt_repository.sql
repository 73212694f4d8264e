REM The Kitvane repository: the class tables and sequences of the distribution
REM object model, its four link tables and the clique work table, in the
REM Corvan dialect (run with "cvnadm create DBFILE kt_repository.sql").
REM
REM Every class table begins with the two identity columns, so that
REM "select * ... where NamedObject_ID_sequenceID_ = :1" delivers the
REM sequence number first and the type second. A family of classes shares its
REM root class's table and sequence; a row fills only its own class's columns.
REM Integers are 32-bit values (unsigned ones travel as the signed value with
REM the same bits); texts are at most 2000 bytes; integer lists are texts of
REM numbers joined by ":".

CREATE TABLE KTActualParameter_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  NumberParameter_value_ NUMBER(10),
  StringParameter_value_ VARCHAR2(2000)
);
CREATE SEQUENCE KTActualParameterSequence START WITH 1;

CREATE TABLE KTFormalParameter_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  FormalParameter_parameterName_ VARCHAR2(2000),
  FormalParameter_description_ VARCHAR2(2000),
  FormalParameter_isScalar_ NUMBER(10),
  FormalParameter_isMandatory_ NUMBER(10),
  FormalParameter_userDefFlag_ NUMBER(10),
  NumberFormalParameter_lBound_ NUMBER(10),
  NumberFormalParameter_uBound_ NUMBER(10),
  ObjectFormalParameter_fPOT_ NUMBER(10)
);
CREATE SEQUENCE KTFormalParameterSequence START WITH 1;

CREATE TABLE KTHost_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Host_hostName_ VARCHAR2(2000),
  Host_RPCAddress_ VARCHAR2(2000),
  Host_FTPAddress_ VARCHAR2(2000),
  Host_OS_ NUMBER(10),
  Host_OSVersion_ VARCHAR2(2000),
  Host_state_ NUMBER(10),
  Host_isSKServer_ NUMBER(10),
  Host_isDistributionHost_ NUMBER(10)
);
CREATE SEQUENCE KTHostSequence START WITH 1;

CREATE TABLE KTInstallation_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Installation_corvanHome_ VARCHAR2(2000),
  Installation_language_ VARCHAR2(2000),
  Installation_OS_ NUMBER(10),
  Installation_OSVersion_ VARCHAR2(2000),
  Installation_machineType_ NUMBER(10)
);
CREATE SEQUENCE KTInstallationSequence START WITH 1;

CREATE TABLE KTParallelJob_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  ParallelJob_isSelfDeleting_ NUMBER(10),
  ParallelJob_lastSaveTime_ DATE,
  ParallelJob_state_ NUMBER(10),
  ParallelJob_finishState_ NUMBER(10),
  ParallelJob_wbcJobID_ NUMBER(10)
);
CREATE SEQUENCE KTParallelJobSequence START WITH 1;

CREATE TABLE KTPackage_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Package_name_ VARCHAR2(2000),
  Package_OS_ NUMBER(10),
  Package_creationDate_ DATE,
  Package_state_ NUMBER(10)
);
CREATE SEQUENCE KTPackageSequence START WITH 1;

CREATE TABLE KTParallelOperation_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  ParallelOperation_name_ VARCHAR2(2000),
  ParallelOperation_description_ VARCHAR2(2000),
  BuiltInOperation_builtInID_ NUMBER(10)
);
CREATE SEQUENCE KTParallelOperationSequence START WITH 1;

CREATE TABLE KTParallelStatement_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  ParallelStatement_position_ NUMBER(10),
  ParallelStatement_continue_ NUMBER(10)
);
CREATE SEQUENCE KTParallelStatementSequence START WITH 1;

CREATE TABLE KTProduct_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Product_productName_ VARCHAR2(2000),
  Product_interfaceLabel_ VARCHAR2(2000),
  Product_version_ VARCHAR2(2000),
  Product_OS_ NUMBER(10),
  Product_productSize_ NUMBER(10)
);
CREATE SEQUENCE KTProductSequence START WITH 1;

CREATE TABLE KTRun_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Run_state_ NUMBER(10),
  Run_startTime_ DATE,
  Run_endTime_ DATE,
  Run_programCounter_ VARCHAR2(2000),
  Run_finishState_ NUMBER(10)
);
CREATE SEQUENCE KTRunSequence START WITH 1;

CREATE TABLE KTSchedule_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Schedule_hasExpiration_ NUMBER(10),
  Schedule_exp_date_ DATE,
  Schedule_exp_tOD_sPM_ NUMBER(10),
  Schedule_exp_tOD_zone_ NUMBER(10),
  Repeated_isImmediate_ NUMBER(10),
  Repeated_startTime_date_ DATE,
  Repeated_startTime_tOD_sPM_ NUMBER(10),
  Repeated_startTime_tOD_zone_ NUMBER(10),
  Repeated_secondsInPeriod_ NUMBER(10)
);
CREATE SEQUENCE KTScheduleSequence START WITH 1;

CREATE TABLE KTLogMessage_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  LogMessage_time_ DATE,
  LogMessage_programCounter_ VARCHAR2(2000),
  LogMessage_message_ VARCHAR2(2000),
  LogMessage_kind_ NUMBER(10),
  LogMessage_priority_ NUMBER(10)
);
CREATE SEQUENCE KTLogMessageSequence START WITH 1;

CREATE TABLE KTWeeklyEntry_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  WeeklyEntry_day_ NUMBER(10),
  WeeklyEntry_tOfDay_sPM_ NUMBER(10),
  WeeklyEntry_tOfDay_zone_ NUMBER(10)
);
CREATE SEQUENCE KTWeeklyEntrySequence START WITH 1;

CREATE TABLE KTMonthlyEntry_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  MonthlyEntry_day_ NUMBER(10),
  MonthlyEntry_tOfDay_sPM_ NUMBER(10),
  MonthlyEntry_tOfDay_zone_ NUMBER(10)
);
CREATE SEQUENCE KTMonthlyEntrySequence START WITH 1;

CREATE TABLE KTMonthWeekEntry_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  MonthWeekEntry_day_wkOfMon_ NUMBER(10),
  MonthWeekEntry_day_dOfWk_ NUMBER(10),
  MonthWeekEntry_tOfDay_sPM_ NUMBER(10),
  MonthWeekEntry_tOfDay_zone_ NUMBER(10)
);
CREATE SEQUENCE KTMonthWeekEntrySequence START WITH 1;

CREATE TABLE KTDatabase_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Database_name_ VARCHAR2(2000),
  Database_description_ VARCHAR2(2000),
  Database_connectString_ VARCHAR2(2000),
  Database_state_ NUMBER(10),
  Database_archiveLM_ NUMBER(10)
);
CREATE SEQUENCE KTDatabaseSequence START WITH 1;

CREATE TABLE KTTablespace_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Tablespace_name_ VARCHAR2(2000),
  Tablespace_freeSpace_ NUMBER(10),
  Tablespace_totalSpace_ NUMBER(10),
  Tablespace_largestFExt_ NUMBER(10)
);
CREATE SEQUENCE KTTablespaceSequence START WITH 1;

CREATE TABLE KTRelease_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Release_state_ NUMBER(10),
  Release_mediaType_ NUMBER(10),
  Release_prodFileType_ NUMBER(10),
  Release_location_ VARCHAR2(2000),
  Release_description_ VARCHAR2(2000),
  Release_partNumber_ VARCHAR2(2000),
  Release_userRemark_ VARCHAR2(2000)
);
CREATE SEQUENCE KTReleaseSequence START WITH 1;

CREATE TABLE KTOMString_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  OMString_value_ VARCHAR2(2000)
);
CREATE SEQUENCE KTOMStringSequence START WITH 1;

CREATE TABLE KTAgentJob_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  AgentJob_state_ NUMBER(10),
  AgentJob_finishState_ NUMBER(10)
);
CREATE SEQUENCE KTAgentJobSequence START WITH 1;

CREATE TABLE KTSharedCorvanClient_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  SKClient_name_ VARCHAR2(2000),
  SKClient_os_ NUMBER(10),
  SKClient_osver_ VARCHAR2(2000)
);
CREATE SEQUENCE KTSharedCorvanClientSequence START WITH 1;

CREATE TABLE KTFolder_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  Folder_folderName_ VARCHAR2(2000),
  Folder_description_ VARCHAR2(2000),
  Folder_lastUpdate_ DATE,
  Folder_userData1_ NUMBER(10),
  Folder_userData2_ NUMBER(10)
);
CREATE SEQUENCE KTFolderSequence START WITH 1;

CREATE TABLE KTSharedCorvanConfiguration_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  SKConfig_name_ VARCHAR2(2000),
  SKConfig_OS_ NUMBER(10),
  SKConfig_SKSetting_ NUMBER(10),
  SKConfig_kind_ NUMBER(10)
);
CREATE SEQUENCE KTSharedCorvanConfigSequence START WITH 1;

CREATE TABLE KTGlobalConfiguration_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  GConfig_version_ VARCHAR2(2000),
  CConfig_name_ VARCHAR2(2000),
  CConfig_time_ DATE,
  HConfig_SKSetting_ NUMBER(10)
);
CREATE SEQUENCE KTGlobalConfigurationSequence START WITH 1;

CREATE TABLE KTConsoleSKSetting_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  CSKSetting_SKSetting_ NUMBER(10)
);
CREATE SEQUENCE KTConsoleSKSettingSequence START WITH 1;

CREATE TABLE KTVCEndPoint_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  VC_isLive_ NUMBER(10),
  VC_type_ NUMBER(10),
  VC_name_ VARCHAR2(2000),
  VC_time_ DATE,
  VC_lastMessageNo_ NUMBER(10)
);
CREATE SEQUENCE KTVCEndPointSequence START WITH 1;

CREATE TABLE KTDBAuth_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  DBAuth_consoleUser_ VARCHAR2(2000),
  DBAuth_dbUsername_ VARCHAR2(2000),
  DBAuth_isDBUsernameSet_ NUMBER(10),
  DBAuth_dbPassword_ VARCHAR2(2000),
  DBAuth_isDBPasswordSet_ NUMBER(10),
  DBAuth_internalPassword_ VARCHAR2(2000),
  DBAuth_isInternalPasswordSet_ NUMBER(10)
);
CREATE SEQUENCE KTDBAuthSequence START WITH 1;

CREATE TABLE KTHostAuth_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  HostAuth_consoleUser_ VARCHAR2(2000),
  HostAuth_osUsername_ VARCHAR2(2000),
  HostAuth_isOSUsernameSet_ NUMBER(10),
  HostAuth_osPassword_ VARCHAR2(2000),
  HostAuth_isOSPasswordSet_ NUMBER(10)
);
CREATE SEQUENCE KTHostAuthSequence START WITH 1;

CREATE TABLE KTDefAuth_s (
  NamedObject_ID_sequenceID_ NUMBER(10) NOT NULL PRIMARY KEY,
  NamedObject_ID_objectType_ NUMBER(10) NOT NULL,
  DefAuth_consoleUser_ VARCHAR2(2000),
  DefAuth_osUsername_ VARCHAR2(2000),
  DefAuth_isOSUsernameSet_ NUMBER(10),
  DefAuth_osPassword_ VARCHAR2(2000),
  DefAuth_isOSPasswordSet_ NUMBER(10),
  DefAuth_dbUsername_ VARCHAR2(2000),
  DefAuth_isDBUsernameSet_ NUMBER(10),
  DefAuth_dbPassword_ VARCHAR2(2000),
  DefAuth_isDBPasswordSet_ NUMBER(10),
  DefAuth_internalPassword_ VARCHAR2(2000),
  DefAuth_isInternalPasswordSet_ NUMBER(10)
);
CREATE SEQUENCE KTDefAuthSequence START WITH 1;

REM Link tables: (left sequence, left type, right sequence, right type,
REM association). Rows are inserted positionally, so the column order is part
REM of the format. Rows of one holder come back in insertion order.

CREATE TABLE KTOwnerLinks (
  OwnerID NUMBER(10) NOT NULL,
  OwnerType NUMBER(10) NOT NULL,
  OwneeID NUMBER(10) NOT NULL,
  OwneeType NUMBER(10) NOT NULL,
  Association_ID_ NUMBER(10) NOT NULL
);
CREATE INDEX KTOwnerLinks_L ON KTOwnerLinks (OwnerID, OwnerType);
CREATE INDEX KTOwnerLinks_R ON KTOwnerLinks (OwneeID, OwneeType);

CREATE TABLE KTMOwnerLinks (
  MOwnerID NUMBER(10) NOT NULL,
  MOwnerType NUMBER(10) NOT NULL,
  MOwneeID NUMBER(10) NOT NULL,
  MOwneeType NUMBER(10) NOT NULL,
  Association_ID_ NUMBER(10) NOT NULL
);
CREATE INDEX KTMOwnerLinks_L ON KTMOwnerLinks (MOwnerID, MOwnerType);
CREATE INDEX KTMOwnerLinks_R ON KTMOwnerLinks (MOwneeID, MOwneeType);

CREATE TABLE KTDependentLinks (
  DependentID NUMBER(10) NOT NULL,
  DependentType NUMBER(10) NOT NULL,
  DependeeID NUMBER(10) NOT NULL,
  DependeeType NUMBER(10) NOT NULL,
  Association_ID_ NUMBER(10) NOT NULL
);
CREATE INDEX KTDependentLinks_L ON KTDependentLinks (DependentID, DependentType);
CREATE INDEX KTDependentLinks_R ON KTDependentLinks (DependeeID, DependeeType);

CREATE TABLE KTBreakableLinks (
  LhsID NUMBER(10) NOT NULL,
  LhsType NUMBER(10) NOT NULL,
  RhsID NUMBER(10) NOT NULL,
  RhsType NUMBER(10) NOT NULL,
  Association_ID_ NUMBER(10) NOT NULL
);
CREATE INDEX KTBreakableLinks_L ON KTBreakableLinks (LhsID, LhsType);
CREATE INDEX KTBreakableLinks_R ON KTBreakableLinks (RhsID, RhsType);

REM The clique work table: the members of one cascading delete, numbered
REM from KTTemporarySequence.
CREATE TABLE KTClique (
  CliqueID NUMBER(10) NOT NULL,
  id NUMBER(10) NOT NULL,
  type NUMBER(10) NOT NULL
);
CREATE INDEX KTClique_C ON KTClique (CliqueID);
CREATE SEQUENCE KTTemporarySequence START WITH 1;
