/*
 * An archive's thumbnail database of the full archive system: one JPEG thumbnail per page
 * image, under the page's key. Run by isql on a database created with SQL dialect 3 and the
 * default character set UTF8.
 */
CREATE TABLE IMAGES (
  GUID   CHAR(16) CHARACTER SET OCTETS NOT NULL,
  SMALL  BLOB SUB_TYPE BINARY,
  CONSTRAINT PK_IMAGES PRIMARY KEY (GUID)
);

COMMIT;
