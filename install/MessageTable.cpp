/*
 * Keeps the framework's fixed messages in a table, one row per message and one column per
 * language, and picks a text by row and language code. Both lookups go through languageIndex,
 * which turns the code into a column and settles on English when it knows no better. messageText
 * can answer in each of the six languages, while localizedMessage answers only in Japanese or
 * English. The row is used as an index without a check, so it must be below messageRows.
 */
#include "install/MessageTable.h"

#include "foundation/WideText.h"

namespace install {

namespace {

// The position of a code here is its column in messages, so the two must keep the same order. A
// new language needs a code here, a larger messageLanguages and a text in each row: a row with too
// few texts compiles, but its last columns become null pointers.
constexpr const char16_t *languageCodes[messageLanguages] = {u"en", u"fr", u"it", u"de", u"es", u"ja"};
// This is the column for null and unknown codes; the search in languageIndex starts just after it.
constexpr std::size_t english = 0;
// This must stay the position of "ja" in languageCodes, since localizedMessage compares it with
// the column that languageIndex finds.
constexpr std::size_t japanese = 5;

// Columns en, fr, it, de, es, ja.
constexpr const char16_t *messages[messageRows][messageLanguages] = {
    {u"Unknown INF file type -- installation will not continue.",
     u"Type de fichier INF inconnu -- installation interrompue",
     u"Unknown INF file type -- installation will not continue.",
     u"Unbekannter INF-Dateityp -- die Installation wird nicht fortgesetzt",
     u"Tipo de archivo INF desconocido. La instalación no continuará.",
     u"不明なINFファイル タイプです -- インストールを続行できません"},
    {u"The OS is not supported.\r\n", u"Le système d'exploitation n'est pas pris en charge\r\n",
     u"The OS is not supported.\r\n", u"Das Betriebssystem wird nicht unterstützt\r\n",
     u"El sistema operativo no es compatible.\r\n", u"このOSはサポートされていません。\r\n"},
    {u"There is not enough disk space to install this component.\r\n",
     u"Espace disque insuffisant pour l'installation du composant.\r\n",
     u"There is not enough disk space to install this component.\r\n",
     u"Für die Installation dieser Komponente steht nicht genügend freier Festplattenspeicherplatz zur "
     u"Verfügung.\r\n",
     u"No dispone de suficiente espacio en el disco para instalar este componente.\r\n",
     u"このコンポーネントをインストールするために必要なディスク容量がありません。\r\n"},
    {u"The component is marked for removal upon the next reboot.  Install can not continue.\r\n",
     u"Le composant sera supprimé au prochain démarrage.  L'installation ne peut pas continuer.\r\n",
     u"The component is marked for removal upon the next reboot.  Install can not continue.\r\n",
     u"Die markierte Komponente wird beim nächsten Neustart des Systems entfernt.  Die Installation kann nicht "
     u"fortgesetzt werden.\r\n",
     u"El componente está marcado para eliminarlo la próxima vez que reinicie.  La instalación no puede "
     u"continuar.\r\n",
     u"このコンポーネントは次回のリブート時に削除されるようにマークされています。インストールを続行できません。"
     u"\r\n"},
    {u"No supported devices were specified.", u"Aucun périphérique pris en charge n'a été spécifié",
     u"No supported devices were specified.", u"Es wurden keine unterstützten Treiber angegeben",
     u"No se especificó ningún dispositivo compatible.", u"サポートされているデバイスが指定されていません。"},
    {u"An error occurred during installation.", u"Erreur lors de l'installation",
     u"An error occurred during installation.", u"Während der Installation ist ein Fehler aufgetreten",
     u"Se produjo un error durante la instalación.", u"インストール中にエラーが発生しました。"},
    {u"No devices were found to install.", u"Pas de périphérique à installer", u"No devices were found to install.",
     u"Es wurden keine zu installierenden Geräte gefunden", u"No se encontró ningún dispositivo para instalar.",
     u"インストールするデバイスが見つかりませんでした。"},
    {u"Installation failed on at least one device.  One of the devices may have been deleted through Device "
     u"Manager and a reboot may be necessary to complete the driver installation for this device.",
     u"L'installation a échoué sur un périphérique au moins. Il se peut que l'un des périphériques ait été "
     u"supprimé via le Gestionnaire de périphériques et qu'un réamorçage soit nécessaire pour achever "
     u"l'installation du pilote de ce périphérique.",
     u"Installazione non riuscita su almeno un dispositivo. Uno dei dispositivi potrebbe essere stato eliminato da "
     u"Gestione periferiche e potrebbe essere necessario riavviare il computer per completare l'installazione del "
     u"driver per questo dispositivo.",
     u"Die Installation auf mindestens einem Gerät ist fehlgeschlagen. Vielleicht wurde ein Gerät im "
     u"Geräte-Manager gelöscht, und der Computer muß zur vollständigen Installation des Treibers für dieses Gerät "
     u"neu gestartet werden.",
     u"La instalación ha fallado en un dispositivo como mínimo.  Quizá uno de los dispositivos se ha eliminado "
     u"mediante el Administrador de dispositivos y es necesario volver a arrancar para finalizar la instalación "
     u"del controlador de este dispositivo.",
     u"1つ以上のデバイスでインストールが失敗しました。デバイスのうちの1つがデバイス "
     u"マネージャによって削除された可能性があり、このデバイスのドライバのインストールを完了するには、再起動が必要"
     u"な場合があります。"},
    {u"An error occurred during the ShellExecute command.", u"An error occurred during the ShellExecute command.",
     u"An error occurred during the ShellExecute command.", u"An error occurred during the ShellExecute command.",
     u"An error occurred during the ShellExecute command.", u"An error occurred during the ShellExecute command."},
};

} // namespace

std::size_t languageIndex(const char16_t *code)
{
    if (code == nullptr)
        return english;
    // English is left out of the search because falling through gives it anyway. "DE" returns 3
    // whatever its case, and "pt" returns 0.
    for (std::size_t column = 1; column < messageLanguages; ++column)
        if (util::equalNoCase(code, languageCodes[column]))
            return column;
    return english;
}

const char16_t *messageText(MessageRow row, const char16_t *code)
{
    // The fallback to English works by column, not by text. Where a message has no translation the
    // table repeats the English one, so "it" gives English for the first row and Italian for the
    // row about failure on at least one device. The pointer refers to static data: the caller must
    // not free it and may keep it.
    return messages[row][languageIndex(code)];
}

const char16_t *localizedMessage(MessageRow row, const char16_t *code)
{
    const char16_t *japaneseText = messages[row][japanese];
    // Both conditions must hold, so a Japanese cell left empty gives the English text instead of a
    // blank message. Other languages never reach their own column here: "fr" finds column 1, which
    // is not Japanese, and gets English although messageText would return the French text for the
    // same row.
    if (languageIndex(code) == japanese && japaneseText[0] != u'\0')
        return japaneseText;
    return messages[row][english];
}

} // namespace install
