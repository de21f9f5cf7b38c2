<?php
// "Список каталожных карточек с изображениями": the card list, each card followed by its pages.
require __DIR__ . '/report_page.inc';

card_report('Список каталожных карточек с изображениями', true);
