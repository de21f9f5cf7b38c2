/*
 * A database file of schema version 3, for the tests of the upgrade to version 4
 * (never built into Templates/: the program makes no file of this version).
 *
 * Made with the default character set NONE: the texts are CP1251 bytes, read and
 * written through a WIN1251 connection. Catalogue rows are keyed by integers and
 * ID_PARENT tells their kind: -1 and -2 archival files, -3 catalogue cards, the
 * ID of a file for its documents. The six reference texts live in the file rows.
 *
 * Widths fit every later version: LITER fits DLITER (40), LITER and COMMENT
 * together fit LISTS (100), and NAME fits the cast of the step from 4 to 5.
 */

CREATE GENERATOR VERSION;
SET GENERATOR VERSION TO 3;

CREATE TABLE KATALOG (
  ID          INTEGER NOT NULL,
  ID_PARENT   INTEGER,
  NOMER       INTEGER,
  LITER       VARCHAR(40),
  CODE        VARCHAR(200),
  DATE1       VARCHAR(50),
  DATE2       VARCHAR(50),
  NAME        VARCHAR(8000),
  DATASORT    TIMESTAMP,
  KOLLIST     INTEGER,
  PRIM        VARCHAR(200),
  COMMENT     VARCHAR(60),
  KOLPISEM    INTEGER,
  KOLTELE     INTEGER,
  IND         INTEGER,
  LANGUAGE    VARCHAR(500),
  PODLINNOST  VARCHAR(500),
  IZO         VARCHAR(500),
  KODFOTO     VARCHAR(500),
  MESTO       VARCHAR(500),
  SOHRANNOST  VARCHAR(500),
  CONSTRAINT PK_KATALOG PRIMARY KEY (ID)
);
CREATE INDEX KATALOG_ID_PARENT ON KATALOG (ID_PARENT);

/* Pictures of a catalogue row, all JPEG. */
CREATE TABLE IMAGES (
  ID_KAT          INTEGER,
  SMALL_IMAGE     BLOB SUB_TYPE BINARY,
  ORIGINAL_IMAGE  BLOB SUB_TYPE BINARY
);
CREATE INDEX IMAGES_ID_KAT ON IMAGES (ID_KAT);

GRANT ALL ON KATALOG TO PUBLIC;
GRANT ALL ON IMAGES TO PUBLIC;
GRANT USAGE ON GENERATOR VERSION TO PUBLIC;

COMMIT;
