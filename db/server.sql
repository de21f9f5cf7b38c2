/*
 * The full archive system's server database, as far as this code base uses it: archives and
 * users with their settings, network image folders, report lists, spelling exceptions, fonds and
 * inventories, catalogue records, page images and reference books per archive.
 *
 * Run by isql on a database created with SQL dialect 3, the default page size and the default
 * character set UTF8 (the tests create it so on their own Firebird server). Keys are binary UUIDs
 * (CHAR(16) CHARACTER SET OCTETS), read through UUID_TO_CHAR and written through CHAR_TO_UUID,
 * as in the job files. IDA is the archive a row belongs to.
 */

/* The archive's card (settings page "Архив") and the row style of the archive list. */
CREATE TABLE ARCHIVES (
  ID          INTEGER NOT NULL,
  NAME        VARCHAR(500),
  SHORTNAME   VARCHAR(200),
  CODENAME    VARCHAR(50),
  COUNTRY     VARCHAR(100),
  OBLAST      VARCHAR(200),
  IND         VARCHAR(20),
  CITY        VARCHAR(200),
  ADRES       VARCHAR(300),
  HOUSE       VARCHAR(50),
  CONTACT     VARCHAR(200),
  DOLGNOST    VARCHAR(200),
  PHONE       VARCHAR(100),
  FAX         VARCHAR(100),
  SITE        VARCHAR(200),
  EMAIL       VARCHAR(200),
  PRIM        VARCHAR(1000),
  FOTO        BLOB SUB_TYPE BINARY,
  BRUSHCOLOR  INTEGER,
  FONTNAME    VARCHAR(100),
  FONTSIZE    INTEGER,
  FONTSTYLE   INTEGER,
  FONTCOLOR   INTEGER,
  CONSTRAINT PK_ARCHIVES PRIMARY KEY (ID)
);

/* The users of an archive (settings page "Пользователь"). */
CREATE TABLE USERS (
  GUID         CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA          INTEGER NOT NULL,
  FIRST_NAME   VARCHAR(100),
  SECOND_NAME  VARCHAR(100),
  THIRD_NAME   VARCHAR(100),
  DOLGNOST     VARCHAR(200),
  PHONE        VARCHAR(100),
  MOBILE       VARCHAR(100),
  EMAIL        VARCHAR(200),
  ICQ          VARCHAR(50),
  PRIM         VARCHAR(1000),
  PASSWD       VARCHAR(100),
  DIRECTOR     SMALLINT DEFAULT 0,
  FOTO         BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_USERS PRIMARY KEY (GUID)
);

/* A user's parameters in an archive ("SPELLCHECK", "FIRM1COLOR", ...). */
CREATE TABLE PARAMS (
  IDA        INTEGER NOT NULL,
  GUID_USER  CHAR(16) CHARACTER SET OCTETS NOT NULL,
  NAME       VARCHAR(100) NOT NULL,
  PVALUE     VARCHAR(1000),
  CONSTRAINT PK_PARAMS PRIMARY KEY (IDA, GUID_USER, NAME)
);

/* Folders in which page images are kept; KOD is the kind (1: page images), DEFSEL 1 marks the
   default folder of its kind. LOCALPATH is the path on the server's computer. */
CREATE TABLE NETFOLDERS (
  GUID       CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA        INTEGER,
  KOD        INTEGER,
  DEFSEL     SMALLINT DEFAULT 0,
  NETPATH    VARCHAR(500),
  LOCALPATH  VARCHAR(500),
  CONSTRAINT PK_NETFOLDERS PRIMARY KEY (GUID)
);

/* Report templates grouped by the kind of object (ID_TABLE). */
CREATE TABLE REPORTS (
  GUID      CHAR(16) CHARACTER SET OCTETS NOT NULL,
  ID_TABLE  INTEGER,
  NAME      VARCHAR(200),
  PARAMS    VARCHAR(1000),
  FNAME     VARCHAR(500),
  CONSTRAINT PK_REPORTS PRIMARY KEY (GUID)
);

/* Words the spelling check takes as correct (settings page "Орфография"). */
CREATE TABLE SPELLEXCEPTIONS (
  GUID  CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA   INTEGER,
  TEXT  VARCHAR(200),
  CONSTRAINT PK_SPELLEXCEPTIONS PRIMARY KEY (GUID)
);

CREATE TABLE FONDS (
  GUID    CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA     INTEGER NOT NULL,
  FNOM    INTEGER,
  FLITER  VARCHAR(5),
  USERIM  SMALLINT,
  NAME    VARCHAR(1000),
  CONSTRAINT PK_FONDS PRIMARY KEY (GUID)
);

/* Inventories of a fond. */
CREATE TABLE OPIS (
  GUID       CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA        INTEGER NOT NULL,
  GUID_FOND  CHAR(16) CHARACTER SET OCTETS,
  ONOM       INTEGER,
  OLITER     VARCHAR(20),
  NAME       VARCHAR(1000),
  CONSTRAINT PK_OPIS PRIMARY KEY (GUID)
);
CREATE INDEX OPIS_GUID_FOND ON OPIS (GUID_FOND);

/* Reference books of each archive: KOD 1 language, 2 authenticity, 3 image kind, 4 photo code,
   5 place of creation, 6 state of preservation. */
CREATE TABLE KSPRAV (
  GUID  CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA   INTEGER NOT NULL,
  KOD   INTEGER,
  TEXT  VARCHAR(500),
  CONSTRAINT PK_KSPRAV PRIMARY KEY (GUID)
);
/* A key with TEXT (up to 2000 bytes in UTF8) would not fit the default page size's index keys; an
   archive's book is short, so its rows are found by archive and book and then compared. */
CREATE INDEX KSPRAV_IDA_KOD ON KSPRAV (IDA, KOD);

/* Catalogue records: the job file's columns, and the archive, fond, inventory, the users who
   added and last changed a row and when, and the page count. */
CREATE TABLE KATALOG (
  GUID         CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA          INTEGER NOT NULL,
  KTYPE        INTEGER DEFAULT 0 NOT NULL,
  GUID_PARENT  CHAR(16) CHARACTER SET OCTETS,
  GUID_FOND    CHAR(16) CHARACTER SET OCTETS,
  GUID_OPIS    CHAR(16) CHARACTER SET OCTETS,
  GUID_IUSER   CHAR(16) CHARACTER SET OCTETS,
  GUID_UUSER   CHAR(16) CHARACTER SET OCTETS,
  IDATE        TIMESTAMP,
  UDATE        TIMESTAMP,
  DNOM         INTEGER,
  DLITER       VARCHAR(40),
  LNOM         INTEGER,
  LISTS        VARCHAR(100),
  FNOM         INTEGER,
  FLITER       VARCHAR(5),
  USERIM       SMALLINT,
  ONOM         INTEGER,
  OLITER       VARCHAR(20),
  BEGYEAR      INTEGER,
  ENDYEAR      INTEGER,
  DATE1        VARCHAR(50),
  DATE2        VARCHAR(50),
  DATASORT     TIMESTAMP,
  NAME         BLOB SUB_TYPE TEXT,
  PRIM         VARCHAR(200),
  COMMENT      VARCHAR(100),
  KOLLIST      INTEGER,
  KOLPISEM     INTEGER,
  KOLTELE      INTEGER,
  IND          VARCHAR(200),
  GLANGUAGE    CHAR(16) CHARACTER SET OCTETS,
  GPODLINNOST  CHAR(16) CHARACTER SET OCTETS,
  GIZO         CHAR(16) CHARACTER SET OCTETS,
  GKODFOTO     CHAR(16) CHARACTER SET OCTETS,
  GMESTO       CHAR(16) CHARACTER SET OCTETS,
  GSOHRANNOST  CHAR(16) CHARACTER SET OCTETS,
  KCODE        VARCHAR(200),
  PICCOUNT     INTEGER,
  KOP          SMALLINT DEFAULT 0,
  CONSTRAINT PK_KATALOG PRIMARY KEY (GUID)
);
CREATE INDEX KATALOG_IDA_KTYPE ON KATALOG (IDA, KTYPE);
CREATE INDEX KATALOG_GUID_PARENT ON KATALOG (GUID_PARENT);
CREATE INDEX KATALOG_GUID_OPIS ON KATALOG (GUID_OPIS);

/* The fonds ticked in the card list's fond filter, per archive. */
CREATE TABLE TEMPFONDS (
  IDA     INTEGER NOT NULL,
  FNOM    INTEGER,
  USERIM  SMALLINT
);

/* Page images of a record; the files lie in a network folder (GUID_FOLDER), the thumbnails in
   the archive's thumbnail database. KOD is the folder's kind. */
CREATE TABLE IMAGES (
  GUID         CHAR(16) CHARACTER SET OCTETS NOT NULL,
  IDA          INTEGER NOT NULL,
  GUID_REC     CHAR(16) CHARACTER SET OCTETS,
  GUID_FOLDER  CHAR(16) CHARACTER SET OCTETS,
  GUID_IUSER   CHAR(16) CHARACTER SET OCTETS,
  GUID_UUSER   CHAR(16) CHARACTER SET OCTETS,
  IDATE        TIMESTAMP,
  UDATE        TIMESTAMP,
  KOD          INTEGER,
  ID_TYPE      INTEGER,
  NOM          INTEGER,
  FILESIZE     INTEGER,
  HEIGHT       INTEGER,
  WIDTH        INTEGER,
  ANNO         BLOB SUB_TYPE TEXT,
  CONSTRAINT PK_IMAGES PRIMARY KEY (GUID)
);
CREATE INDEX IMAGES_GUID_REC_NOM ON IMAGES (GUID_REC, NOM);

SET TERM ^ ;

/* The key of archive IDA's entry of book KOD with this text, added when the book lacks it. An
   empty or NULL text gives one row with a NULL key and adds nothing. */
CREATE PROCEDURE GETSPRAVGUID (IDA INTEGER, KOD INTEGER, TEXT VARCHAR(500))
RETURNS (GUID CHAR(16) CHARACTER SET OCTETS)
AS
BEGIN
  GUID = NULL;
  IF (COALESCE(TEXT, '') <> '') THEN
  BEGIN
    SELECT FIRST 1 S.GUID FROM KSPRAV S
      WHERE S.IDA = :IDA AND S.KOD = :KOD AND S.TEXT = :TEXT
      INTO :GUID;
    IF (GUID IS NULL) THEN
    BEGIN
      GUID = GEN_UUID();
      INSERT INTO KSPRAV (GUID, IDA, KOD, TEXT) VALUES (:GUID, :IDA, :KOD, :TEXT);
    END
  END
  SUSPEND;
END^

/* The page count of a record follows its IMAGES rows. */
CREATE TRIGGER IMAGES_PICCOUNT FOR IMAGES
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 0
AS
BEGIN
  IF (INSERTING OR UPDATING) THEN
    UPDATE KATALOG K SET PICCOUNT = (SELECT COUNT(*) FROM IMAGES WHERE GUID_REC = K.GUID)
    WHERE K.GUID = NEW.GUID_REC;
  IF (DELETING OR (UPDATING AND NEW.GUID_REC IS DISTINCT FROM OLD.GUID_REC)) THEN
    UPDATE KATALOG K SET PICCOUNT = (SELECT COUNT(*) FROM IMAGES WHERE GUID_REC = K.GUID)
    WHERE K.GUID = OLD.GUID_REC;
END^

SET TERM ; ^

COMMIT;
