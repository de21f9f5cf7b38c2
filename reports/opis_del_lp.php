<?php
// "Опись дел л/п": the files of personal origin (kind -4) with their reference-book texts and
// their counts of letters and telegrams.
require __DIR__ . '/report_page.inc';

inventory_report('Опись дел л/п', 'k.KTYPE = -4',
                 ['refs' => array_keys(REFERENCE_CAPTIONS), 'letters' => true]);
