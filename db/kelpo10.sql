/*
 * Template database of schema version 10 (Templates/kelpo10.fdb).
 *
 * The build runs this script through isql after creating the database with
 * SQL dialect 3, page size 16384 and the default character set UTF8, so every
 * text column below is UTF8. A new job file is a byte copy of the result; the
 * program itself never changes the schema.
 *
 * Keys and references are binary UUIDs (CHAR(16) CHARACTER SET OCTETS); the
 * program reads them through UUID_TO_CHAR and writes them through CHAR_TO_UUID.
 *
 * There are no foreign keys on purpose: upgrades copy rows from old files that
 * may hold orphans (an image of a vanished record, a document of a vanished
 * file), and a foreign key would make such an upgrade fail. Cascades and the
 * clearing of reference-book links are done by triggers instead.
 */

/* Schema version of the file, read with gen_id(version, 0). */
CREATE GENERATOR VERSION;
SET GENERATOR VERSION TO 10;

/* Reference books: KOD 1 language, 2 authenticity, 3 image kind, 4 photo code,
   5 place of creation, 6 state of preservation. */
CREATE TABLE KSPRAV (
  GUID  CHAR(16) CHARACTER SET OCTETS NOT NULL,
  KOD   INTEGER,
  TEXT  VARCHAR(500),
  CONSTRAINT PK_KSPRAV PRIMARY KEY (GUID)
);
CREATE INDEX KSPRAV_KOD_TEXT ON KSPRAV (KOD, TEXT);

/* Catalogue records: KTYPE -1..-10 archival files, 1..10 documents of the file
   named by GUID_PARENT, 0 catalogue cards. */
CREATE TABLE KATALOG (
  GUID            CHAR(16) CHARACTER SET OCTETS NOT NULL,
  KTYPE           INTEGER DEFAULT 0 NOT NULL,
  GUID_PARENT     CHAR(16) CHARACTER SET OCTETS,
  DNOM            INTEGER,
  DLITER          VARCHAR(40),
  LNOM            INTEGER,
  LISTS           VARCHAR(100),
  FNOM            INTEGER,
  FLITER          VARCHAR(5),
  USERIM          SMALLINT,
  ONOM            INTEGER,
  OLITER          VARCHAR(20),
  BEGYEAR         INTEGER,
  ENDYEAR         INTEGER,
  DATE1           VARCHAR(50),
  DATE2           VARCHAR(50),
  DATASORT        TIMESTAMP,
  NAME            BLOB SUB_TYPE TEXT,
  PRIM            VARCHAR(200),
  COMMENT         VARCHAR(100),
  KOLLIST         INTEGER,
  KOLPISEM        INTEGER,
  KOLTELE         INTEGER,
  IND             VARCHAR(200),
  GLANGUAGE       CHAR(16) CHARACTER SET OCTETS,
  GPODLINNOST     CHAR(16) CHARACTER SET OCTETS,
  GIZO            CHAR(16) CHARACTER SET OCTETS,
  GKODFOTO        CHAR(16) CHARACTER SET OCTETS,
  GMESTO          CHAR(16) CHARACTER SET OCTETS,
  GSOHRANNOST     CHAR(16) CHARACTER SET OCTETS,
  KCODE           VARCHAR(200),
  /* Cipher of a card, set by KATALOG_DERIVE whatever an insert or update
     writes into it (upgrades insert NULL here). */
  CODE            VARCHAR(200),
  /* First characters of NAME for ordering, set by KATALOG_DERIVE. */
  SORT1           VARCHAR(100) COLLATE UNICODE_CI,
  /* Statistics, kept current by the triggers below; the lists' recalculation
     statements rewrite them with the same figures. */
  FILECOUNT       INTEGER,
  FILESIZE        BIGINT,
  CHILDCOUNT      INTEGER,
  FILECHILDCOUNT  INTEGER,
  FILECHILDSIZE   NUMERIC(18, 0),
  /* Number and letter of a file (DNOM, DLITER) or document (LNOM, LISTS).
     LITER is never NULL, so NOMER||LITER is NULL only without a number; a
     letter part that begins with a digit is kept apart from the number by a
     blank ("12" and "3-5" give "12 3-5", "12" and "а" give "12а"). */
  NOMER           COMPUTED BY (IIF(KTYPE > 0, LNOM, DNOM)),
  LITER           VARCHAR(101) COMPUTED BY (
                    IIF(IIF(KTYPE > 0, LISTS, DLITER) IS NULL, '',
                      IIF(IIF(KTYPE > 0, LNOM, DNOM) IS NOT NULL
                          AND SUBSTRING(IIF(KTYPE > 0, LISTS, DLITER) FROM 1 FOR 1) BETWEEN '0' AND '9',
                        ' ' || IIF(KTYPE > 0, LISTS, DLITER),
                        IIF(KTYPE > 0, LISTS, DLITER)))),
  /* Number text shown for a file or document; NULL when it has neither
     number nor letter. */
  FULLNOMER       VARCHAR(150) COMPUTED BY (
                    NULLIF(COALESCE(CAST(IIF(KTYPE > 0, LNOM, DNOM) AS VARCHAR(11)), '')
                      || IIF(IIF(KTYPE > 0, LISTS, DLITER) IS NULL, '',
                           IIF(IIF(KTYPE > 0, LNOM, DNOM) IS NOT NULL
                               AND SUBSTRING(IIF(KTYPE > 0, LISTS, DLITER) FROM 1 FOR 1) BETWEEN '0' AND '9',
                             ' ' || IIF(KTYPE > 0, LISTS, DLITER),
                             IIF(KTYPE > 0, LISTS, DLITER))), '')),
  /* Card order keys: cards with a fond number before those without (F), with
     an inventory before those without (O), cards of a whole file before cards
     of sheets within it (ISDOC). Stored, set by KATALOG_DERIVE, so that an
     index can serve the card list's order. */
  F               SMALLINT,
  O               SMALLINT,
  ISDOC           SMALLINT,
  CONSTRAINT PK_KATALOG PRIMARY KEY (GUID)
);
CREATE INDEX KATALOG_GUID_PARENT ON KATALOG (GUID_PARENT);
CREATE INDEX KATALOG_KTYPE ON KATALOG (KTYPE);
/* The file list's order, read along this index instead of sorting the table. */
CREATE INDEX KATALOG_DNOM_DLITER ON KATALOG (DNOM, DLITER);
/* The last file number (max(DNOM)) and the end of the file list, read from
   the end: a new file saved at the end of the list finds its place there. */
CREATE DESCENDING INDEX KATALOG_DNOM_DESC ON KATALOG (DNOM, DLITER);
/* The card list's cipher order (also after a click on the cipher or a date
   header), its title order and its date order. */
CREATE INDEX KATALOG_CARD_ORDER ON KATALOG (F, USERIM, FNOM, O, ONOM, OLITER, BEGYEAR, ENDYEAR, DNOM, DLITER, ISDOC, LNOM, SORT1);
CREATE INDEX KATALOG_SORT1 ON KATALOG (SORT1);

/* Page images and attached files of a catalogue record. */
CREATE TABLE IMAGES (
  GUID            CHAR(16) CHARACTER SET OCTETS NOT NULL,
  GUID_REC        CHAR(16) CHARACTER SET OCTETS,
  ID_TYPE         INTEGER,
  NOM             INTEGER,
  FILESIZE        INTEGER,
  HEIGHT          INTEGER,
  WIDTH           INTEGER,
  ANNO            BLOB SUB_TYPE TEXT,
  ORIGINAL_IMAGE  BLOB SUB_TYPE BINARY,
  SMALL_IMAGE     BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_IMAGES PRIMARY KEY (GUID)
);
CREATE INDEX IMAGES_GUID_REC_NOM ON IMAGES (GUID_REC, NOM);

/* Fonds chosen in the card list's fond filter. */
CREATE TABLE TEMPFONDS (
  FNOM    INTEGER,
  USERIM  SMALLINT
);

/* File tree of the base data module. */
CREATE TABLE FILES (
  ID         INTEGER NOT NULL,
  ID_PARENT  INTEGER,
  NAME       VARCHAR(255),
  FSIZE      INTEGER,
  DATA       TIMESTAMP,
  DIR        SMALLINT,
  FBLOB      BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_FILES PRIMARY KEY (ID)
);

SET TERM ^ ;

/* Page count and size of one record, from its IMAGES rows. */
CREATE PROCEDURE KATALOG_COUNT_FILES (REC CHAR(16) CHARACTER SET OCTETS)
AS
BEGIN
  IF (REC IS NOT NULL) THEN
    UPDATE KATALOG K SET
      FILECOUNT = (SELECT COUNT(*) FROM IMAGES WHERE GUID_REC = K.GUID),
      FILESIZE = (SELECT SUM(FILESIZE) FROM IMAGES WHERE GUID_REC = K.GUID)
    WHERE K.GUID = :REC;
END^

/* Document count and the documents' page totals of one file. */
CREATE PROCEDURE KATALOG_COUNT_CHILDREN (REC CHAR(16) CHARACTER SET OCTETS)
AS
BEGIN
  IF (REC IS NOT NULL) THEN
    UPDATE KATALOG K SET
      CHILDCOUNT = (SELECT COUNT(*) FROM KATALOG K1 WHERE K1.GUID_PARENT = K.GUID),
      FILECHILDCOUNT = (SELECT SUM(FILECOUNT) FROM KATALOG K1 WHERE K1.GUID_PARENT = K.GUID),
      FILECHILDSIZE = (SELECT SUM(FILESIZE) FROM KATALOG K1 WHERE K1.GUID_PARENT = K.GUID)
    WHERE K.GUID = :REC;
END^

/* The key of the entry of book KOD with this text, added when the book lacks
   it. An empty or NULL text gives one row with a NULL key and adds nothing. */
CREATE PROCEDURE GETSPRAVGUID (KOD INTEGER, TEXT VARCHAR(500))
RETURNS (GUID CHAR(16) CHARACTER SET OCTETS)
AS
BEGIN
  GUID = NULL;
  IF (COALESCE(TEXT, '') <> '') THEN
  BEGIN
    SELECT FIRST 1 S.GUID FROM KSPRAV S
      WHERE S.KOD = :KOD AND S.TEXT = :TEXT
      INTO :GUID;
    IF (GUID IS NULL) THEN
    BEGIN
      GUID = GEN_UUID();
      INSERT INTO KSPRAV (GUID, KOD, TEXT) VALUES (:GUID, :KOD, :TEXT);
    END
  END
  SUSPEND;
END^

/* The stored derived columns (SORT1, CODE) and the values a row may not keep
   NULL: KTYPE (a row of no kind would show in no list) and a card's cipher
   numbers. */
CREATE TRIGGER KATALOG_DERIVE FOR KATALOG
ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
  DECLARE FUNCTION NUMBER_TEXT (N INTEGER, L VARCHAR(100)) RETURNS VARCHAR(112)
  AS
  BEGIN
    IF (N = 0) THEN N = NULL;
    IF (L = '') THEN L = NULL;
    IF (N IS NOT NULL AND SUBSTRING(L FROM 1 FOR 1) BETWEEN '0' AND '9') THEN
      L = ' ' || L;
    RETURN NULLIF(COALESCE(CAST(N AS VARCHAR(11)), '') || COALESCE(L, ''), '');
  END

  /* Thousands as a run of M, as the program writes fond numbers (cut at 150). */
  DECLARE FUNCTION ROMAN (N INTEGER) RETURNS VARCHAR(170)
  AS
    DECLARE R VARCHAR(170);
    DECLARE I INTEGER = 2;
    DECLARE V INTEGER;
  BEGIN
    R = RPAD('', MINVALUE(N / 1000, 150), 'M');
    N = MOD(N, 1000);
    WHILE (I <= 13) DO
    BEGIN
      V = DECODE(I, 2, 900, 3, 500, 4, 400, 5, 100, 6, 90, 7, 50, 8, 40, 9, 10, 10, 9, 11, 5, 12, 4, 1);
      WHILE (N >= V) DO
      BEGIN
        R = R || DECODE(I, 2, 'CM', 3, 'D', 4, 'CD', 5, 'C', 6, 'XC', 7, 'L', 8, 'XL', 9, 'X',
                           10, 'IX', 11, 'V', 12, 'IV', 'I');
        N = N - V;
      END
      I = I + 1;
    END
    RETURN R;
  END

  DECLARE FOND VARCHAR(180);
  DECLARE OPIS VARCHAR(40);
  DECLARE DELO VARCHAR(60);
  DECLARE SHEETS VARCHAR(120);
  DECLARE C VARCHAR(1000);
  DECLARE HEAD VARCHAR(400);
BEGIN
  IF (NEW.KTYPE IS NULL) THEN NEW.KTYPE = 0;

  /* A card's cipher numbers left empty are stored as 0, the inventory letter as
     empty text, and the Roman-numeral flag as 0, as upgraded cards hold them:
     the card list's incomplete-cipher filter compares them with 0 and '', and
     its fond filter matches USERIM by equality, so a NULL would hide the card
     from both. */
  IF (NEW.KTYPE = 0) THEN
  BEGIN
    NEW.FNOM = COALESCE(NEW.FNOM, 0);
    NEW.ONOM = COALESCE(NEW.ONOM, 0);
    NEW.DNOM = COALESCE(NEW.DNOM, 0);
    NEW.OLITER = COALESCE(NEW.OLITER, '');
    NEW.USERIM = COALESCE(NEW.USERIM, 0);
  END

  NEW.F = IIF(COALESCE(NEW.FNOM, 0) <> 0, 0, 1);
  NEW.O = IIF(COALESCE(NEW.ONOM, 0) <> 0 OR COALESCE(NEW.OLITER, '') <> '', 0, 1);
  NEW.ISDOC = IIF(COALESCE(NEW.LNOM, 0) <> 0 OR COALESCE(NEW.LISTS, '') <> '', 1, 0);

  /* Line breaks and leading blanks would put a title out of its place. */
  HEAD = CAST(SUBSTRING(NEW.NAME FROM 1 FOR 400) AS VARCHAR(400));
  HEAD = REPLACE(REPLACE(REPLACE(HEAD, ASCII_CHAR(13), ' '), ASCII_CHAR(10), ' '), ASCII_CHAR(9), ' ');
  NEW.SORT1 = SUBSTRING(TRIM(LEADING FROM HEAD) FROM 1 FOR 100);

  /* A card's cipher: fond, inventory, file and sheets as far as given. When
     fond, inventory and file are not all given the typed cipher KCODE stands
     in, so that a card's cipher is never empty while one was typed. Files and
     documents have no cipher. */
  NEW.CODE = NULL;
  IF (NEW.KTYPE = 0) THEN
  BEGIN
    /* The fond as the fond filter shows it: a Roman-numeral fond as "P-" and the
       numeral, its letter left out when it only repeats that P. */
    IF (NEW.FNOM > 0 AND NEW.USERIM <> 0) THEN
      FOND = 'P-' || ROMAN(NEW.FNOM) ||
             IIF(NEW.FLITER IN ('P', 'p', 'Р', 'р'), '', COALESCE(NEW.FLITER, ''));
    ELSE
      FOND = NUMBER_TEXT(NEW.FNOM, NEW.FLITER);
    OPIS = NUMBER_TEXT(NEW.ONOM, NEW.OLITER);
    DELO = NUMBER_TEXT(NEW.DNOM, NEW.DLITER);
    SHEETS = NUMBER_TEXT(NEW.LNOM, NEW.LISTS);
    IF ((FOND IS NULL OR OPIS IS NULL OR DELO IS NULL) AND COALESCE(NEW.KCODE, '') <> '') THEN
      NEW.CODE = NEW.KCODE;
    ELSE
    BEGIN
      C = '';
      IF (FOND IS NOT NULL) THEN C = 'Ф. ' || FOND;
      IF (OPIS IS NOT NULL) THEN C = C || IIF(C = '', '', '. ') || 'Оп. ' || OPIS;
      IF (DELO IS NOT NULL) THEN C = C || IIF(C = '', '', '. ') || 'Д. ' || DELO;
      IF (SHEETS IS NOT NULL) THEN C = C || IIF(C = '', '', '. ') || 'Л. ' || SHEETS;
      NEW.CODE = NULLIF(SUBSTRING(C FROM 1 FOR 200), '');
    END
  END
END^

/* A new row takes its statistics from the rows that already refer to it. */
CREATE TRIGGER KATALOG_STATS_NEW FOR KATALOG
ACTIVE BEFORE INSERT POSITION 1
AS
BEGIN
  NEW.FILECOUNT = (SELECT COUNT(*) FROM IMAGES WHERE GUID_REC = NEW.GUID);
  NEW.FILESIZE = (SELECT SUM(FILESIZE) FROM IMAGES WHERE GUID_REC = NEW.GUID);
  NEW.CHILDCOUNT = (SELECT COUNT(*) FROM KATALOG WHERE GUID_PARENT = NEW.GUID);
  NEW.FILECHILDCOUNT = (SELECT SUM(FILECOUNT) FROM KATALOG WHERE GUID_PARENT = NEW.GUID);
  NEW.FILECHILDSIZE = (SELECT SUM(FILESIZE) FROM KATALOG WHERE GUID_PARENT = NEW.GUID);
END^

CREATE TRIGGER KATALOG_PARENT_INSERT FOR KATALOG
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN NEW.GUID_PARENT;
END^

/* A document that moves or whose pages change updates its file's totals. */
CREATE TRIGGER KATALOG_PARENT_UPDATE FOR KATALOG
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.GUID_PARENT IS DISTINCT FROM OLD.GUID_PARENT) THEN
  BEGIN
    EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN OLD.GUID_PARENT;
    EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN NEW.GUID_PARENT;
  END
  ELSE IF (NEW.FILECOUNT IS DISTINCT FROM OLD.FILECOUNT
           OR NEW.FILESIZE IS DISTINCT FROM OLD.FILESIZE) THEN
    EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN NEW.GUID_PARENT;
END^

/* Deleting a record deletes its pages and its documents with theirs. */
CREATE TRIGGER KATALOG_CASCADE FOR KATALOG
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  DELETE FROM IMAGES WHERE GUID_REC = OLD.GUID;
  DELETE FROM KATALOG WHERE GUID_PARENT = OLD.GUID;
  EXECUTE PROCEDURE KATALOG_COUNT_CHILDREN OLD.GUID_PARENT;
END^

CREATE TRIGGER IMAGES_STATS_INSERT FOR IMAGES
ACTIVE AFTER INSERT POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE KATALOG_COUNT_FILES NEW.GUID_REC;
END^

CREATE TRIGGER IMAGES_STATS_UPDATE FOR IMAGES
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.GUID_REC IS DISTINCT FROM OLD.GUID_REC) THEN
  BEGIN
    EXECUTE PROCEDURE KATALOG_COUNT_FILES OLD.GUID_REC;
    EXECUTE PROCEDURE KATALOG_COUNT_FILES NEW.GUID_REC;
  END
  ELSE IF (NEW.FILESIZE IS DISTINCT FROM OLD.FILESIZE) THEN
    EXECUTE PROCEDURE KATALOG_COUNT_FILES NEW.GUID_REC;
END^

CREATE TRIGGER IMAGES_STATS_DELETE FOR IMAGES
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  EXECUTE PROCEDURE KATALOG_COUNT_FILES OLD.GUID_REC;
END^

/* A deleted reference-book entry leaves no record pointing at it. */
CREATE TRIGGER KSPRAV_UNLINK FOR KSPRAV
ACTIVE AFTER DELETE POSITION 0
AS
BEGIN
  UPDATE KATALOG SET
    GLANGUAGE = IIF(GLANGUAGE = OLD.GUID, NULL, GLANGUAGE),
    GPODLINNOST = IIF(GPODLINNOST = OLD.GUID, NULL, GPODLINNOST),
    GIZO = IIF(GIZO = OLD.GUID, NULL, GIZO),
    GKODFOTO = IIF(GKODFOTO = OLD.GUID, NULL, GKODFOTO),
    GMESTO = IIF(GMESTO = OLD.GUID, NULL, GMESTO),
    GSOHRANNOST = IIF(GSOHRANNOST = OLD.GUID, NULL, GSOHRANNOST)
  WHERE GLANGUAGE = OLD.GUID OR GPODLINNOST = OLD.GUID OR GIZO = OLD.GUID
     OR GKODFOTO = OLD.GUID OR GMESTO = OLD.GUID OR GSOHRANNOST = OLD.GUID;
END^

SET TERM ; ^

/* Any login may work with a job file, not only its creator. */
GRANT ALL ON KATALOG TO PUBLIC;
GRANT ALL ON KSPRAV TO PUBLIC;
GRANT ALL ON IMAGES TO PUBLIC;
GRANT ALL ON TEMPFONDS TO PUBLIC;
GRANT ALL ON FILES TO PUBLIC;
GRANT USAGE ON GENERATOR VERSION TO PUBLIC;
GRANT EXECUTE ON PROCEDURE GETSPRAVGUID TO PUBLIC;
GRANT EXECUTE ON PROCEDURE KATALOG_COUNT_FILES TO PUBLIC;
GRANT EXECUTE ON PROCEDURE KATALOG_COUNT_CHILDREN TO PUBLIC;

COMMIT;
