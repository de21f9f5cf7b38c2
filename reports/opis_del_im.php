<?php
// "Опись дел с изображениями": the inventory of every file, each followed by its pages and
// those of its documents.
require __DIR__ . '/report_page.inc';

inventory_report('Опись дел с изображениями', 'k.KTYPE < 0', ['pictures' => true]);
