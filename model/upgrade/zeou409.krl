/* Upgrade module zeou409: brings a repository of version 408 to version 409.
**
** Version 409 differs from 408 in two things:
**  - ZE_OBJECT's index on (ZE_PARENT, ZE_TYPE, ZE_NAME) is unique, so that two
**    writers cannot create the same object;
**  - the control row keeps the versions it had before the upgrade in
**    ZE_OLD_PROD_VERSION and ZE_OLD_REPOS_VERSION;
**  - ZE_OBJECT's ZE_STR_ATTR_03 (a user-rule file's path) and ZE_STR_ATTR_05
**    (an instance's sealed password) take 255 characters.
**
** The repository version control loads this module and calls upg::upgrade()
** when the control row says 408, and when the control table is still empty
** (a repository just made from the 409 schema script): then there is nothing
** to do, and the version control creates the row.
*/
RULE upg::upgrade ()
{
  ADD_PACKAGE ('upgdb', 'zeupg');
  ENABLE_PACKAGE ('upgdb');
  IF (upgdb::integer ('SELECT COUNT(*) FROM ZE_REP_CONTROL WHERE ZE_REPOS_VERSION = 408') > 0)
  {
    ze_int_t duplicates = upgdb::integer ('SELECT COUNT(*) FROM (SELECT ZE_PARENT FROM ZE_OBJECT GROUP BY ZE_PARENT, ZE_TYPE, ZE_NAME HAVING COUNT(*) > 1)');
    IF (duplicates > 0)
    {
      upgdb::refuse (26501, duplicates);
    }
    upgdb::execute ('DROP INDEX ZE_OBJECT_PARENT');
    upgdb::execute ('CREATE UNIQUE INDEX ZE_OBJECT_PARENT ON ZE_OBJECT (ZE_PARENT, ZE_TYPE, ZE_NAME)');
    upgdb::execute ('ALTER TABLE ZE_OBJECT MODIFY (ZE_STR_ATTR_03 VARCHAR2(255), ZE_STR_ATTR_05 VARCHAR2(255))');
    upgdb::execute ("UPDATE ZE_REP_CONTROL SET ZE_OLD_PROD_VERSION = ZE_PROD_VERSION, ZE_OLD_REPOS_VERSION = ZE_REPOS_VERSION, ZE_PROD_VERSION = '1.2.0', ZE_REPOS_VERSION = 409");
  }
  DISABLE_PACKAGE ('upgdb');
}
