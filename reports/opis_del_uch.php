<?php
// "Опись дел учреждений": the files of every kind but personal origin, one section per kind
// with one numbering throughout; the index and the authenticity of each file.
require __DIR__ . '/report_page.inc';

inventory_report('Опись дел учреждений', 'k.KTYPE < 0 and k.KTYPE <> -4',
                 ['index' => true, 'refs' => ['GPODLINNOST'], 'letters' => true, 'sections' => true]);
