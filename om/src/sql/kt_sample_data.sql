REM Sample data for trying the task controls on a new repository (made from
REM kt_repository.sql): two hosts, two packages held by hosts, and two
REM products installed on a host. Run it once on the new file:
REM   cvnadm run DBFILE om/src/sql/kt_sample_data.sql
REM Each row is an object of the object model (sequence number, type code);
REM the numbers start at 1001, far above what the model's own sequences hand
REM out to the objects it makes later.

REM Hosts (type 11): h1 is a distribution host (the last column), h2 is not.
INSERT INTO KTHost_s VALUES (1001, 11, 'h1', '10.0.0.1', 'ftp.h1', 1, '', 0, 0, 1);
INSERT INTO KTHost_s VALUES (1002, 11, 'h2', '10.0.0.2', 'ftp.h2', 1, '', 0, 0, 0);

REM Packages (type 14, state 2: created): "office" held by h1 and linked to it
REM (distribute, install, delete); "tools" held by h2 only, linked to none.
INSERT INTO KTPackage_s VALUES (1001, 14, 'office', 1, NULL, 2);
INSERT INTO KTPackage_s VALUES (1002, 14, 'tools', 1, NULL, 2);
REM A host holds a package (association 34), a package names its host (38).
INSERT INTO KTMOwnerLinks VALUES (1001, 11, 1001, 14, 34);
INSERT INTO KTMOwnerLinks VALUES (1002, 11, 1002, 14, 34);
INSERT INTO KTBreakableLinks VALUES (1001, 14, 1001, 11, 38);

REM An installation (type 12) of h1 (association 19) with two products
REM (type 18, association 18): what the deinstall control offers.
INSERT INTO KTInstallation_s VALUES (1001, 12, '/opt/corvan', 'us', 1, '4', 0);
INSERT INTO KTOwnerLinks VALUES (1001, 11, 1001, 12, 19);
INSERT INTO KTProduct_s VALUES (1001, 18, 'P1', 'Server', '1.0', 1, 10);
INSERT INTO KTProduct_s VALUES (1002, 18, 'P2', 'Client', '1.0', 1, 10);
INSERT INTO KTMOwnerLinks VALUES (1001, 12, 1001, 18, 18);
INSERT INTO KTMOwnerLinks VALUES (1001, 12, 1002, 18, 18);

