<?php
// "Опись дел": the archival files of the job file in file-number order, with the closing record.
require __DIR__ . '/report_page.inc';

inventory_report('Опись дел', 'k.KTYPE < 0');
