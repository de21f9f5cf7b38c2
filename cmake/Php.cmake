# The report interpreter's folder PHP/ in the program folder: the php.ini with which the
# program runs Debian's PHP command-line interpreter over the report templates. Extensions
# stay Debian's: its conf.d folder, read also with -c, loads the Firebird PDO driver.
find_program(KELPO_PHP NAMES php DOC "PHP command-line interpreter for the report templates")
if(NOT KELPO_PHP)
  message(FATAL_ERROR "php is missing: run scripts/install-deps (packages php-cli, php-interbase)")
endif()

file(MAKE_DIRECTORY ${KELPO_PROGRAM_DIR}/PHP)
file(WRITE ${KELPO_PROGRAM_DIR}/PHP/php.ini
  "; Written by the build: settings of the report interpreter.\n"
  "; A template writes its page to standard output; messages go to standard error, which\n"
  "; the program shows when a template fails.\n"
  "display_errors = stderr\n"
  "display_startup_errors = On\n"
  "html_errors = Off\n"
  "log_errors = Off\n"
  "error_reporting = E_ALL\n"
  "default_charset = \"UTF-8\"\n"
  "register_argc_argv = On\n"
  "max_execution_time = 0\n"
  "memory_limit = 512M\n")

execute_process(
  COMMAND ${KELPO_PHP} -c ${KELPO_PROGRAM_DIR}/PHP/php.ini -m
  RESULT_VARIABLE php_rc
  OUTPUT_VARIABLE php_modules
  ERROR_QUIET)
if(NOT php_rc EQUAL 0 OR NOT php_modules MATCHES "PDO_Firebird")
  message(FATAL_ERROR "PHP's Firebird PDO driver is not loaded: run scripts/install-deps (package php-interbase)")
endif()
