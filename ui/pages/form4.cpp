/*
 * Shows the Norwegian usage text with two sample tags and closes from one button. The constructor
 * sets the frame, the locale and the size before a control table makes the button and labels,
 * whose pointers the members keep. The prose is written out here, while the two tags come from
 * functions that the English page calls as well, so a change to a tag shows on both pages. Nothing
 * is passed back to the chooser that opened the page.
 */
#include "ui/pages/form4.h"

#include "ui/controls.h"
#include "ui/pages/page.h"
#include "ui/twips.h"

#include <QLocale>
#include <QPushButton>

using ui::twipsRect;

Form4::Form4() : ui::Form(QStringLiteral("Form4"))
{
    ui::setPageFrame(this, QStringLiteral("Bruk / Koder for WWW"), ui::MinMax::None);
    // The page is in Norwegian (Bokmål): its labels say so to a screen reader's voice.
    setLocale(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    setGeometry(twipsRect(1770, 2235, 8130, 6525));
    // Controls are made in the order the header declares them, not in reading order. Position
    // comes only from each rectangle, so to move a paragraph, change its numbers rather than the
    // order of the calls.
    const ui::ControlTable table(this, ui::ControlTable::Stacking::InOrderMade);

    // The button has the lowest place on the page: it ends at 5880 + 495 = 6375 twips, inside the
    // page height of 6525. A taller text above needs the rectangles below it moved and the page
    // height raised to match.
    Command1 = table.commandButton(QStringLiteral("Command1"), twipsRect(3480, 5880, 1335, 495),
                                   QStringLiteral("&OK!!"));
    // The Norwegian letters stand directly in the literal, so the file must be saved in the
    // encoding the compiler reads, or they come out garbled.
    Label4 = table.label(
        QStringLiteral("Label4"), twipsRect(240, 3600, 7695, 975), ui::defaultFont(),
        QStringLiteral("Kode linjene under vil gi omtrent det samme resultatet. Så i dette tilfellet ville det ikke "
                       "være nødvendig med hex koder i det hele tatt. Men hvis du vil tilpasse fargene litt må du "
                       "straks igang med blandingen. Si f.eks at du mener at rødfargen er litt vel klar.. Da er det "
                       "bare å mikse en ny o putte in hex koden, det har du ikke muligheten til når du skriver red. "
                       "Synd, men sant datamaskinen skjønner ikke litt darker red please!!!  Lykke til"),
        Qt::AlignHCenter);
    // The tag texts run past the page's right edge by design; the window cuts them off.
    Label3[1] = table.label(QStringLiteral("Label3(1)"), twipsRect(240, 5160, 8055, 495), ui::defaultFont(),
                            pages::hexCodeTag());
    // This rectangle ends at 240 + 6975 = 7215 twips, within the page width of 8130, while the one
    // for element 1 ends at 240 + 8055 = 8295. The array has no initial values, so both elements
    // must be assigned before anything reads them.
    Label3[0] = table.label(QStringLiteral("Label3(0)"), twipsRect(240, 4800, 6975, 255), ui::defaultFont(),
                            pages::colorNameTag());
    // Unlike the paragraph in Label4, this one and Label1 pass no alignment and so take the
    // table's default.
    Label2 = table.label(
        QStringLiteral("Label2"), twipsRect(240, 1800, 7695, 1575), ui::defaultFont(),
        QStringLiteral("Den hex koden du får kan puttes rett inn i html koden på hjemmesiden du jobber med. En lite "
                       "tips før jeg kommer med eksempler på koder. Husk å la det være sammsvar mellom bakgrunns -og "
                       "skriftfargen. En side som er lett og lese er alltid mer tiltalende. Det er også verdt å merke "
                       "seg at en del surfere ikke har 16 millioner farger, dvs at noen farger som ser bra ut oss deg "
                       "kan se rare ut på en annen skjerm. Til slutt vil jeg nevne at det slettes ikke er nødvendig å "
                       "bruke koder, man kommer langt med vanlige farger som red green black osv. Men som vi alle vet "
                       "mangfold er jo viktig! I den siste versjonen av Tintorama har du dessuten muligheten tilå "
                       "sette inn ett bakgrunnsbilde for å se hvilken tekst farge som passer best til din "
                       "yndlingsbakgrunn."));
    // This text describes how the sliders behave but has no link to them, so a change to the
    // mixing has to be carried over here by hand.
    Label1 = table.label(
        QStringLiteral("Label1"), twipsRect(240, 240, 7575, 1335), ui::defaultFont(),
        QStringLiteral("Ved å forflytte markøren på de tre forskjellige skalane vil du regulere mengden av aktuell "
                       "farge i blandingen. Ved oppstart står alle uten verdi. Med en gang du rører vi du se at "
                       "fargen i vinduet forandrer seg. Tips ved å sette en fader til maks mens de andre står på null "
                       "vil gi deg en ren farge. Settes alle til verdi null, vil fargen blir svart. Alle på maks gir "
                       "hvit. Settes alle faderene likt vil fargen bli grå, jo høyere tall jo lysere grå. Prøv deg "
                       "frem!! Du skal alt i alt klare å mikse  16.581.375 farger. Forskjellen på dem er dog ikke "
                       "stor :-) Jeg er allikvell overbevist at dette er alle fargene du trenger!"));

    // The only control that takes the focus, so Enter or Space closes the page at once.
    Command1->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
}

// Form5 hides itself after showing this page, and this handler does not show it again.
void Form4::Command1_Click()
{
    unload();
}
