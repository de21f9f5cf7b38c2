<?php
// "Опись дел": the archival files of the job file in file-number order.
require __DIR__ . '/report_page.inc';

$title = 'Опись дел';
$args = report_args();
$db = open_job($title, $args);
if ($db === null) exit(0);

$first = $args['preview'] ? 'first ' . PREVIEW_ROWS . ' ' : '';
$rows = $db->query("select {$first}FULLNOMER, NAME, trim(coalesce(DATE1, '') || iif(DATE2 is null, '', ' - ' || DATE2)) as DATES, "
                 . "KOLLIST, PRIM from KATALOG where KTYPE < 0 order by DNOM, DLITER");
page_start($title);
print_table(['FULLNOMER' => '№ дела', 'NAME' => 'Заголовок дела', 'DATES' => 'Крайние даты',
             'KOLLIST' => 'Количество листов', 'PRIM' => 'Примечание'], $rows, $args['preview']);
page_end();
