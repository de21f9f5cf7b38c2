<?php
// "Список каталожных карточек": the catalogue cards of the job file in the card list's order.
require __DIR__ . '/report_page.inc';

$title = 'Список каталожных карточек';
$args = report_args();
$db = open_job($title, $args);
if ($db === null) exit(0);

$first = $args['preview'] ? 'first ' . PREVIEW_ROWS . ' ' : '';
$rows = $db->query("select {$first}CODE, NAME, trim(coalesce(DATE1, '') || iif(DATE2 is null, '', ' - ' || DATE2)) as DATES, "
                 . "PRIM from KATALOG k where KTYPE = 0 "
                 . "order by F, k.USERIM, k.FNOM, O, ONOM, OLITER, BEGYEAR, ENDYEAR, DNOM, DLITER, ISDOC, LNOM, SORT1");
page_start($title);
print_table(['CODE' => 'Шифр', 'NAME' => 'Содержание', 'DATES' => 'Даты', 'PRIM' => 'Примечание'],
            $rows, $args['preview']);
page_end();
