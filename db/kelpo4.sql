/*
 * Template database of schema version 4 (Templates/kelpo4.fdb), the target of the upgrade
 * step from version 3. Made with the default character set WIN1251.
 * Contents: the result of the step from version 3. Keys are binary UUIDs; KTYPE tells the kind of a
 * record (below 0 archival file, above 0 document of GUID_PARENT, 0 card); the six reference
 * texts are KSPRAV entries. NOMER and LITER are the number and letter of a file or document,
 * CODE the cipher of a card, IND an integer.
 *
 * Widths fit every later version: LITER fits DLITER (40), LITER and COMMENT
 * together fit LISTS (100), NAME and ANNO fit the casts of the step to version 5.
 *
 * It holds no rows, and nothing that copied rows could break: no foreign keys, no unique
 * constraints besides the keys the rows bring along, no derived columns.
 */

CREATE GENERATOR VERSION;
SET GENERATOR VERSION TO 4;

CREATE TABLE KSPRAV (
  GUID  CHAR(16) CHARACTER SET OCTETS NOT NULL,
  KOD   INTEGER,
  TEXT  VARCHAR(500),
  CONSTRAINT PK_KSPRAV PRIMARY KEY (GUID)
);
CREATE INDEX KSPRAV_KOD_TEXT ON KSPRAV (KOD, TEXT);

CREATE TABLE KATALOG (
  GUID        CHAR(16) CHARACTER SET OCTETS NOT NULL,
  KTYPE       INTEGER,
  GUID_PARENT CHAR(16) CHARACTER SET OCTETS,
  NOMER       INTEGER,
  LITER       VARCHAR(40),
  CODE        VARCHAR(200),
  COMMENT     VARCHAR(60),
  DATE1       VARCHAR(50),
  DATE2       VARCHAR(50),
  NAME        VARCHAR(8000),
  PRIM        VARCHAR(200),
  DATASORT    TIMESTAMP,
  KOLLIST     INTEGER,
  KOLPISEM    INTEGER,
  KOLTELE     INTEGER,
  IND         INTEGER,
  GLANGUAGE   CHAR(16) CHARACTER SET OCTETS,
  GPODLINNOST CHAR(16) CHARACTER SET OCTETS,
  GIZO        CHAR(16) CHARACTER SET OCTETS,
  GKODFOTO    CHAR(16) CHARACTER SET OCTETS,
  GMESTO      CHAR(16) CHARACTER SET OCTETS,
  GSOHRANNOST CHAR(16) CHARACTER SET OCTETS,
  CONSTRAINT PK_KATALOG PRIMARY KEY (GUID)
);
CREATE INDEX KATALOG_KTYPE ON KATALOG (KTYPE);

CREATE TABLE IMAGES (
  GUID            CHAR(16) CHARACTER SET OCTETS NOT NULL,
  GUID_REC        CHAR(16) CHARACTER SET OCTETS,
  ID_TYPE         INTEGER,
  NOM             INTEGER,
  FILESIZE        INTEGER,
  HEIGHT          INTEGER,
  WIDTH           INTEGER,
  ANNO            VARCHAR(8000),
  ORIGINAL_IMAGE  BLOB SUB_TYPE BINARY,
  SMALL_IMAGE     BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_IMAGES PRIMARY KEY (GUID)
);

GRANT ALL ON KSPRAV TO PUBLIC;
GRANT ALL ON KATALOG TO PUBLIC;
GRANT ALL ON IMAGES TO PUBLIC;
GRANT USAGE ON GENERATOR VERSION TO PUBLIC;

COMMIT;
