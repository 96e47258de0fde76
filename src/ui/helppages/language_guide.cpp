/*
 * Holds the Karel language guide as a table of typed blocks and turns it into a help page and into
 * plain text. layOut() walks the table, collects the lines of a block, or of a few that belong
 * together, into a group and places the groups on screenfuls; guideLines() keeps that result, and
 * both makeGuidePage() and languageGuideText() read it. The page converts the lines to code page
 * 437 and looks up the screenful of each section for the index letters, so the index and the jumps
 * must count the sections alike. Text stays UTF-8 until that conversion, which is why widths are
 * counted in characters and not in bytes.
 */
#include "ui/helppages/language_guide.h"

#include <algorithm>
#include <vector>

#include "platform/cp437.h"
#include "ui/helppages/help_pages.h"

namespace ui::helppages {

namespace {

using K = GuideKind;

// Every fact here is the compiler's and the interpreter's own: the programs compile, each
// mistake gives its message, and the tests hold the numbers to the limits in the code.
constexpr GuideBlock Blocks[] = {
    {K::Section, "KAREL-KIELEN OPAS"},
    {K::Paragraph,
     "Tämä opas kertoo, miten Karelin ohjelma kirjoitetaan. Aputekstissä osan kirjain näyttää "
     "osan ja Home tämän sisällyksen:"},
    {K::Index, ""},

    {K::Section, "OHJELMAN RAKENNE"},
    {K::Paragraph,
     "Ohjelma alkaa sanalla BEGINNING-OF-PROGRAM ja päättyy sanaan END-OF-PROGRAM, jonka "
     "jälkeen ei saa olla mitään, ei edes puolipistettä. Välissä ovat käskyt puolipisteillä "
     "erotettuina:"},
    {K::Program,
     "BEGINNING-OF-PROGRAM\n"
     "  MOVE;\n"
     "  MOVE;\n"
     "  TURNOFF\n"
     "END-OF-PROGRAM"},
    {K::Paragraph,
     "Sisennykset ja rivijako ovat vapaat: koko ohjelman voisi kirjoittaa yhdelle riville."},
    {K::Paragraph,
     "Uudet käskyt määritellään heti BEGINNING-OF-PROGRAMin jälkeen. Silloin pääohjelma "
     "kirjoitetaan sanojen BEGINNING-OF-EXECUTION ja END-OF-EXECUTION väliin:"},
    {K::Program,
     "BEGINNING-OF-PROGRAM\n"
     "  DEFINE-NEW-INSTRUCTION TURNRIGHT AS\n"
     "    BEGIN\n"
     "      TURNLEFT; TURNLEFT; TURNLEFT\n"
     "    END;\n"
     "  BEGINNING-OF-EXECUTION\n"
     "    MOVE;\n"
     "    TURNRIGHT;\n"
     "    TURNOFF\n"
     "  END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Paragraph,
     "Ilman määrittelyjä BEGINNING-OF-EXECUTION antaa virheen \"END-OF-PROGRAM tai ; "
     "puuttuu\"."},

    {K::Section, "SANAT"},
    {K::Paragraph,
     "Kääntäjä lukee ohjelman sana kerrallaan. Sanat erotetaan välilyönneillä ja "
     "rivinvaihdoilla; sarkain käy välilyönnistä."},
    {K::Paragraph,
     "Puolipiste ; on aina oma sanansa: MOVE;TURNLEFT on kolme sanaa, MOVE, ; ja TURNLEFT. "
     "Muut merkit kuuluvat sanaan, joten MOVE, tai (MOVE) on yksi väärä sana."},
    {K::Paragraph, "Kirjainten koolla ei ole väliä: move, Move ja MOVE ovat sama sana."},
    {K::Paragraph,
     "Kommentteja ei ole. Kääntäjä lukee jokaisen sanan ohjelmaksi, joten esimerkiksi "
     "{ huom } tai // huom antaa virheen, tavallisesti \"Kirjoitusvirhe\"."},
    {K::Paragraph,
     "Uuden käskyn nimi alkaa kirjaimella A-Z, ja sen muut merkit ovat kirjaimia A-Z, numeroita "
     "0-9 tai väliviivoja -; ä, ö ja å eivät käy. Nimi ei saa olla kielen varattu sana. "
     "Varattuja ovat kaikki tämän oppaan esittelemät kielen sanat paitsi ANY-BEEPERS-IN-BEEPERBAG "
     "ja NO-BEEPERS-IN-BEEPERBAG: niiden niminen uusi käsky on käsky, mutta IF:n ja WHILE:n "
     "jälkeen sana on testi."},

    {K::Section, "KÄSKYT"},
    {K::Paragraph, "Jos käskyä ei voi tehdä, ajo pysähtyy ilmoitukseen."},
    {K::Term, "MOVE",
     "Karel siirtyy risteyksen eteenpäin. Jos edessä on seinä: \"SHUTOFF!  Karel ei pääse "
     "seinän läpi :-)\"."},
    {K::Term, "TURNLEFT",
     "Karel kääntyy neljänneskierroksen vasemmalle. Oikealle kääntyy kolmella TURNLEFTillä."},
    {K::Term, "PICKBEEPER",
     "Karel poimii risteyksestään beeperin pussiinsa. Jos risteyksessä ei ole beeperiä: "
     "\"SHUTOFF!  Karel ei ole beeperin päällä :-)\". Jos pussissa on jo 2147483647 beeperiä: "
     "\"SHUTOFF!  Karelin pussiin ei mahdu enempää beepereitä :-)\"."},
    {K::Term, "PUTBEEPER",
     "Karel laskee pussistaan beeperin risteykseensä. Jos pussi on tyhjä: \"SHUTOFF!  "
     "Karelilla ei ole beepereitä käsissään :-)\". Jos risteyksessä on jo 244 beeperiä: "
     "\"SHUTOFF!  Risteykseen ei mahdu yli 244 beeperiä :-)\"."},
    {K::Term, "TURNOFF",
     "Karel sammuu ja ohjelma päättyy: \"TurnOff. Ohjelma päättyi menestyksellisesti(?) :-)\"."},

    {K::Section, "TESTIT"},
    {K::Paragraph,
     "Testi kysyy Karelin tilanteesta IF:n tai WHILE:n jälkeen. Testejä on 18, yhdeksän paria, "
     "joissa jälkimmäinen on edellisen vastakohta. Testejä ei voi yhdistää: AND, OR ja NOT "
     "eivät ole kielen sanoja."},
    {K::Term, "FRONT-IS-CLEAR / FRONT-IS-BLOCKED", "Edessä ei ole seinää / on seinä."},
    {K::Term, "LEFT-IS-CLEAR / LEFT-IS-BLOCKED", "Vasemmalla ei ole seinää / on seinä."},
    {K::Term, "RIGHT-IS-CLEAR / RIGHT-IS-BLOCKED", "Oikealla ei ole seinää / on seinä."},
    {K::Term, "NEXT-TO-A-BEEPER / NOT-NEXT-TO-A-BEEPER",
     "Karelin omassa risteyksessä on beeperi / ei."},
    {K::Term, "FACING-NORTH / NOT-FACING-NORTH", "Karel katsoo pohjoiseen (ylös) / ei."},
    {K::Term, "FACING-SOUTH / NOT-FACING-SOUTH", "Karel katsoo etelään (alas) / ei."},
    {K::Term, "FACING-EAST / NOT-FACING-EAST", "Karel katsoo itään (oikealle) / ei."},
    {K::Term, "FACING-WEST / NOT-FACING-WEST", "Karel katsoo länteen (vasemmalle) / ei."},
    {K::Term, "ANY-BEEPERS-IN-BEEPERBAG / NO-BEEPERS-IN-BEEPERBAG",
     "Pussissa on beeperi / pussi on tyhjä."},

    {K::Section, "IF JA ELSE, WHILE"},
    {K::Paragraph, "IF tekee käskyn, jos testi pitää paikkansa, ja muuten ELSEn jälkeisen:"},
    {K::Fragment,
     "IF FRONT-IS-CLEAR\n"
     "  THEN MOVE\n"
     "  ELSE TURNLEFT"},
    {K::Paragraph,
     "ELSE-osan voi jättää pois. ELSEn edessä ei ole puolipistettä: puolipiste päättää "
     "IF-lauseen, ja ELSE jää silloin yli. Sisäkkäisissä IF-lauseissa ELSE kuuluu lähimmälle "
     "IF:lle, ellei sisempi IF ole BEGIN ... END -lohkossa."},
    {K::Paragraph,
     "WHILE toistaa käskyä niin kauan kuin testi pitää paikkansa. Testi katsotaan ennen "
     "jokaista kierrosta, joten käskyä ei ehkä tehdä kertaakaan:"},
    {K::Fragment, "WHILE FRONT-IS-CLEAR DO MOVE"},
    {K::Paragraph,
     "THENin, ELSEn ja DOn jälkeen tulee yksi käsky tai BEGIN ... END -lohko. Jos WHILEn testi "
     "ei koskaan muutu, silmukka ei lopu: keskeytä ajo Esc-näppäimellä."},

    {K::Section, "ITERATE"},
    {K::Paragraph, "ITERATE toistaa käskyn annetun määrän kertoja:"},
    {K::Fragment, "ITERATE 3 TIMES TURNLEFT"},
    {K::Paragraph,
     "TIMESin jälkeen tulee yksi käsky tai BEGIN ... END -lohko. Lukumäärä on kokonaisluku "
     "-32768...32767 kymmenjärjestelmässä (16) tai heksadesimaalisena dollarimerkin jälkeen "
     "($10 on 16, $FF on 255), ja sen edessä voi olla + tai -. Kun luku on 0 tai negatiivinen, "
     "käskyä ei tehdä kertaakaan. Sanassa ei saa olla muuta: 3X, THREE tai pelkkä - antaa "
     "virheen \"Toistojen lukumäärässä virhe\"."},

    {K::Section, "BEGIN JA END"},
    {K::Paragraph,
     "BEGIN ... END kokoaa monta käskyä yhdeksi. Lohko kirjoitetaan sanan THEN, ELSE, TIMES, DO "
     "tai AS jälkeen, ei käskyjen joukkoon omana käskynään:"},
    {K::Fragment,
     "WHILE NEXT-TO-A-BEEPER DO\n"
     "  BEGIN\n"
     "    PICKBEEPER;\n"
     "    MOVE\n"
     "  END"},
    {K::Paragraph,
     "Käskyjen väliin tulee puolipiste. Viimeisen käskyn jälkeen saa olla puolipiste, mutta "
     "kaksi puolipistettä peräkkäin tai puolipiste ensimmäisenä on virhe. Lohko saa olla tyhjä: "
     "BEGIN END."},

    {K::Section, "UUDET KÄSKYT"},
    {K::Paragraph,
     "DEFINE-NEW-INSTRUCTION antaa nimen käskylle tai lohkolle. Määrittely päättyy "
     "puolipisteeseen, ja nimi on sen jälkeen käsky muiden joukossa:"},
    {K::Fragment,
     "DEFINE-NEW-INSTRUCTION TURNRIGHT AS\n"
     "  BEGIN\n"
     "    TURNLEFT; TURNLEFT; TURNLEFT\n"
     "  END;"},
    {K::Paragraph,
     "Määrittelyt kirjoitetaan BEGINNING-OF-PROGRAMin ja BEGINNING-OF-EXECUTIONin väliin. Uusi "
     "käsky voi kutsua aiemmin määriteltyjä käskyjä ja itseään, mutta ei myöhemmin "
     "määriteltyjä, joiden nimi on siinä vielä tuntematon (\"Kirjoitusvirhe\")."},
    {K::Paragraph,
     "Itseään kutsuva käsky (rekursio) tarvitsee IF-lauseen, joka lopettaa kutsut. Tämä kävelee "
     "seinään asti:"},
    {K::Program,
     "BEGINNING-OF-PROGRAM\n"
     "  DEFINE-NEW-INSTRUCTION TOWALL AS\n"
     "    IF FRONT-IS-CLEAR THEN\n"
     "      BEGIN\n"
     "        MOVE;\n"
     "        TOWALL\n"
     "      END;\n"
     "  BEGINNING-OF-EXECUTION\n"
     "    TOWALL;\n"
     "    TURNOFF\n"
     "  END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},

    {K::Section, "RAJAT"},
    {K::Term, "1000 riviä",
     "Ohjelmassa voi olla enintään 1000 riviä. Tiedostosta luetaan 999 riviä; jos niitä on "
     "enemmän, Karel kertoo, että loput jäivät pois."},
    {K::Term, "80 merkkiä",
     "Rivillä voi olla enintään 80 merkkiä. Pidempi rivi katkaistaan ladattaessa."},
    {K::Term, "100 uutta käskyä", "Määrittelyjä voi olla enintään 100."},
    {K::Term, "4251 paikkaa",
     "Käännetyssä ohjelmassa on tilaa 4251 paikalle; käsky vie yhdestä viiteen paikkaa."},
    {K::Term, "100000 tasoa",
     "Käynnissä olevia kutsuja ja silmukoita voi olla sisäkkäin enintään 100000 tasoa "
     "pääohjelma mukaan lukien. Loputon rekursio pysähtyy siihen: \"SHUTOFF!  Karelin muisti "
     "loppui: liian syvä rekursio :-)\"."},
    {K::Term, "244 ja 2147483647 beeperiä",
     "Risteyksessä voi olla enintään 244 beeperiä ja pussissa 2147483647."},

    {K::Section, "AJON PÄÄTTYMINEN"},
    {K::Paragraph,
     "Ajo päättyy TURNOFFiin, pääohjelman viimeisen käskyn jälkeen (ilman ilmoitusta), "
     "SHUTOFF-ilmoitukseen tai Esc-näppäimeen."},
    {K::Paragraph,
     "Jos ladatun kentän vieressä on tavoitekenttä, samanniminen tiedosto tarkenteella TAVOITE "
     "(01SEINA.KAR ja 01SEINA.TAVOITE), Karel vertaa TURNOFFin tai pääohjelman lopun jälkeen "
     "kenttää tavoitteeseen ja kertoo \"Tehtävä ratkaistu!\" tai mikä eroaa vielä: risteyksen "
     "beeperit, Karelin paikka tai suunta. Paikka kerrotaan risteysriveinä alhaalta ja "
     "sarakkeina vasemmalta: \"3. rivi alhaalta, 5. sarake vasemmalta\". F1 näyttää tavoitteen "
     "kentällä eroavat paikat merkittyinä, ja mikä tahansa näppäin palaa ajon kenttään."},
    {K::Paragraph,
     "Pussia ja seiniä ei verrata, eikä ajoa, joka päättyi virheeseen tai Esciin. Jos kenttää "
     "on muutettu lataamisen jälkeen, Karel kertoo \"Kenttää on muutettu, joten tavoitetta ei "
     "tarkistettu.\" Tehtävän ohjeiden muuttaminen ei estä vertailua."},
    {K::Paragraph,
     "Opettaja tekee tavoitteen kenttäeditorilla: lataa tehtävän kentän, muuttaa sen "
     "sellaiseksi kuin sen pitää olla lopussa ja tallentaa sen tavoitteen nimellä."},

    {K::Section, "KÄÄNNÖSVIRHEET"},
    {K::Paragraph,
     "Kääntäjä pysähtyy ensimmäiseen virheeseen ja korostaa sanan, jonka kohdalla se huomasi "
     "virheen. Jos sana puuttuu, korostettuna on sana, joka on sen paikalla. Tekstin lopussa "
     "huomattu virhe vie kursorin viimeiselle riville."},
    {K::Message, "Ohjelma alkaa aina sanalla BEGINNING-OF-PROGRAM",
     "Syy: ensimmäinen sana on jokin muu, esimerkiksi väärin kirjoitettu BEGINING-OF-PROGRAM.\n"
     "Korjaus: aloita ohjelma sanalla BEGINNING-OF-PROGRAM."},
    {K::Mistake,
     "MOVE;\n"
     "TURNOFF\n"
     "END-OF-PROGRAM"},
    {K::Message, "BEGINNING-OF-EXECUTION puuttuu",
     "Syy: määrittelyjen jälkeen tulee jotain muuta kuin BEGINNING-OF-EXECUTION.\n"
     "Korjaus: kirjoita pääohjelma sanojen BEGINNING-OF-EXECUTION ja END-OF-EXECUTION väliin."},
    {K::Mistake,
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BACK",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BACK\n"
     "END-OF-PROGRAM"},
    {K::Message, "END-OF-EXECUTION puuttuu tai ; on väärin",
     "Syy: määrittelyjä sisältävän ohjelman pääohjelmasta puuttuu puolipiste käskyjen välistä, "
     "ELSEn edessä on puolipiste, tai END-OF-EXECUTION puuttuu.\n"
     "Korjaus: lisää puuttuva ; tai END-OF-EXECUTION, tai poista ; ELSEn edestä."},
    {K::Mistake,
     "BEGINNING-OF-EXECUTION\n"
     "  BACK\n"
     "  TURNOFF",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  BACK\n"
     "  TURNOFF\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "END-OF-PROGRAM tai ; puuttuu",
     "Syy: ohjelmasta ilman määrittelyjä puuttuu puolipiste käskyjen välistä, siinä on "
     "BEGINNING-OF-EXECUTION, ELSEn edessä on puolipiste tai END-OF-PROGRAMin paikalla on muu "
     "sana.\n"
     "Korjaus: lisää puuttuva ; tai poista ylimääräinen sana."},
    {K::Mistake,
     "  MOVE\n"
     "  TURNLEFT",
     "BEGINNING-OF-PROGRAM\n"
     "  MOVE\n"
     "  TURNLEFT\n"
     "END-OF-PROGRAM"},
    {K::Message, "Ohjelman viimeinen käsky on AINA END-OF-PROGRAM",
     "Syy: END-OF-PROGRAMin jälkeen on jotain, esimerkiksi puolipiste.\n"
     "Korjaus: poista kaikki END-OF-PROGRAMin jälkeen."},
    {K::Mistake,
     "  TURNOFF\n"
     "END-OF-PROGRAM;",
     "BEGINNING-OF-PROGRAM\n"
     "  TURNOFF\n"
     "END-OF-PROGRAM;"},
    {K::Message, "DEFINE-NEW-INSTRUCTIONin AS puuttuu",
     "Syy: uuden käskyn nimen jälkeen ei ole sanaa AS, tai nimessä on välilyönti.\n"
     "Korjaus: kirjoita nimi yhtenä sanana ja sen perään AS."},
    {K::Mistake, "DEFINE-NEW-INSTRUCTION TURN RIGHT AS",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION TURN RIGHT AS\n"
     "  ITERATE 3 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  TURNOFF\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "; puuttuu",
     "Syy: määrittelyn perässä on END ilman BEGINiä, tai END:n tai ELSE-osan jälkeen ei ole "
     "puolipistettä.\n"
     "Korjaus: lopeta määrittely puolipisteeseen ja kirjoita END vain BEGINin pariksi."},
    {K::Mistake,
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT\n"
     "END\n"
     "BEGINNING-OF-EXECUTION",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT\n"
     "END\n"
     "BEGINNING-OF-EXECUTION\n"
     "  BACK\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "Komennon pitää alkaa KIRJAIMELLA",
     "Syy: uuden käskyn nimi alkaa numerolla tai muulla merkillä. Ilmoituksen komento on uusi "
     "käsky.\n"
     "Korjaus: aloita nimi kirjaimella A-Z."},
    {K::Mistake, "DEFINE-NEW-INSTRUCTION 2LEFT AS",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION 2LEFT AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  TURNOFF\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "Outoja merkkejä komennossa",
     "Syy: uuden käskyn nimessä on muu merkki kuin A-Z, 0-9 tai -, esimerkiksi ä tai _. "
     "Ilmoituksen komento on uusi käsky.\n"
     "Korjaus: vaihda merkki, esimerkiksi KÄÄNNY nimeksi KAANNY."},
    {K::Mistake, "DEFINE-NEW-INSTRUCTION TURN_RIGHT AS",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION TURN_RIGHT AS\n"
     "  ITERATE 3 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  TURNOFF\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "Tämä sana yritetään määritellä toiseen kertaan",
     "Syy: kahdella määrittelyllä on sama nimi.\n"
     "Korjaus: anna toiselle uusi nimi tai poista toinen."},
    {K::Mistake,
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "DEFINE-NEW-INSTRUCTION BACK AS",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "DEFINE-NEW-INSTRUCTION BACK AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  BACK\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "Aliohjelman nimeksi määritellään varattu sana",
     "Syy: uuden käskyn nimi on kielen varattu sana, esimerkiksi MOVE tai END. Ilmoituksen "
     "aliohjelma on uusi käsky.\n"
     "Korjaus: valitse nimi, joka ei ole kielen sana."},
    {K::Mistake, "DEFINE-NEW-INSTRUCTION MOVE AS",
     "BEGINNING-OF-PROGRAM\n"
     "DEFINE-NEW-INSTRUCTION MOVE AS\n"
     "  ITERATE 2 TIMES TURNLEFT;\n"
     "BEGINNING-OF-EXECUTION\n"
     "  TURNOFF\n"
     "END-OF-EXECUTION\n"
     "END-OF-PROGRAM"},
    {K::Message, "Olet määritellyt liian monta uutta käskyä",
     "Syy: ohjelmassa on yli 100 määrittelyä.\n"
     "Korjaus: yhdistä samanlaiset käskyt tai toista niitä ITERATElla."},
    {K::Message, "Kirjoitusvirhe",
     "Syy: käskyn paikalla on sana, joka ei ole käsky: kirjoitusvirhe, myöhemmin määritelty uusi "
     "käsky tai kommentti. Sama tulee, kun uuden käskyn nimen edestä puuttuu puolipiste tai kun "
     "puolipisteitä on kaksi peräkkäin. Se tulee myös, kun ohjelman lopusta puuttuu "
     "END-OF-PROGRAM: kursori on silloin tekstin lopussa.\n"
     "Korjaus: korjaa sana, siirrä määrittely aiemmaksi, poista ylimääräinen sana tai lisää "
     "END-OF-PROGRAM loppuun."},
    {K::Mistake,
     "  MOVE;\n"
     "  TRUNLEFT",
     "BEGINNING-OF-PROGRAM\n"
     "  MOVE;\n"
     "  TRUNLEFT\n"
     "END-OF-PROGRAM"},
    {K::Message, "BEGIN puuttuu tai kirjoitusvirhe",
     "Syy: sanan THEN, ELSE, TIMES, DO tai AS jälkeen ei ole käskyä eikä BEGINiä, vaan esimerkiksi "
     "väärin kirjoitettu käsky tai puolipiste.\n"
     "Korjaus: kirjoita käsky tai BEGIN ... END."},
    {K::Mistake, "  ITERATE 3 TIMES TRUNLEFT",
     "BEGINNING-OF-PROGRAM\n"
     "  ITERATE 3 TIMES TRUNLEFT\n"
     "END-OF-PROGRAM"},
    {K::Message, "END tai ; puuttuu tai kirjoitusvirhe",
     "Syy: lohkon käskyjen välistä puuttuu puolipiste, tai lohkon END puuttuu.\n"
     "Korjaus: lisää puuttuva ; tai END."},
    {K::Mistake,
     "  BEGIN\n"
     "    MOVE\n"
     "    TURNLEFT\n"
     "  END",
     "BEGINNING-OF-PROGRAM\n"
     "  ITERATE 3 TIMES\n"
     "  BEGIN\n"
     "    MOVE\n"
     "    TURNLEFT\n"
     "  END\n"
     "END-OF-PROGRAM"},
    {K::Message, "END tai ; puuttuu",
     "Syy: ELSEn, ITERATEn, WHILEn tai määrittelyn käskyn jälkeen tulee suoraan toinen käsky. "
     "Niiden jälkeen tulee vain yksi käsky; monta käskyä kirjoitetaan lohkoon.\n"
     "Korjaus: lisää ; tai kokoa käskyt BEGIN ... END -lohkoon."},
    {K::Mistake, "  ITERATE 3 TIMES MOVE TURNLEFT",
     "BEGINNING-OF-PROGRAM\n"
     "  ITERATE 3 TIMES MOVE TURNLEFT\n"
     "END-OF-PROGRAM"},
    {K::Message, "THEN puuttuu",
     "Syy: IF-lauseen testin jälkeen ei ole sanaa THEN.\n"
     "Korjaus: kirjoita THEN testin perään."},
    {K::Mistake, "  IF FRONT-IS-CLEAR MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  IF FRONT-IS-CLEAR MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "ELSE, END tai ; puuttuu",
     "Syy: THENin jälkeisen käskyn perässä on toinen käsky ilman puolipistettä.\n"
     "Korjaus: lisää ; tai kokoa käskyt BEGIN ... END -lohkoon."},
    {K::Mistake, "  IF FRONT-IS-CLEAR THEN MOVE MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  IF FRONT-IS-CLEAR THEN MOVE MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "Virheellinen vertailukomento",
     "Syy: IF:n tai WHILEn jälkeen ei ole yksi 18 testistä, vaan esimerkiksi NOT FRONT-IS-CLEAR "
     "tai väärin kirjoitettu testi. Ilmoituksen vertailukomento on testi.\n"
     "Korjaus: käytä testiä sellaisenaan, esimerkiksi FRONT-IS-BLOCKED."},
    {K::Mistake, "  WHILE FRONT-IS-OPEN DO MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  WHILE FRONT-IS-OPEN DO MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "Toistojen lukumäärässä virhe",
     "Syy: ITERATEn jälkeen ei ole lukua väliltä -32768...32767, vaan esimerkiksi THREE, 3X tai "
     "40000.\n"
     "Korjaus: kirjoita luku numeroin."},
    {K::Mistake, "  ITERATE THREE TIMES MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  ITERATE THREE TIMES MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "TIMES puuttuu",
     "Syy: ITERATEn luvun jälkeen ei ole sanaa TIMES.\n"
     "Korjaus: kirjoita TIMES luvun perään."},
    {K::Mistake, "  ITERATE 3 MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  ITERATE 3 MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "DO puuttuu",
     "Syy: WHILEn testin jälkeen ei ole sanaa DO.\n"
     "Korjaus: kirjoita DO testin perään."},
    {K::Mistake, "  WHILE FRONT-IS-CLEAR MOVE",
     "BEGINNING-OF-PROGRAM\n"
     "  WHILE FRONT-IS-CLEAR MOVE\n"
     "END-OF-PROGRAM"},
    {K::Message, "Liian suuri ohjelma (ylittää kääntäjän kapasiteetin)",
     "Syy: käännetty ohjelma ei mahdu 4251 paikkaan.\n"
     "Korjaus: toista samoja käskyjä silmukalla tai uudella käskyllä sen sijaan, että kirjoitat ne "
     "monta kertaa."},
    {K::Message, "Ohjelma on liian syvästi sisäkkäinen",
     "Syy: rakenteita on sisäkkäin niin monta, ettei kääntäjän muisti riitä niihin. Sitä tapahtuu "
     "vain, kun tietokoneen muisti on hyvin vähissä.\n"
     "Korjaus: tee sisemmistä osista uusia käskyjä."},
};

// UTF-8 bytes after the first one of a character have the form 10xxxxxx, so masking the top two
// bits leaves 0x80 for them and for no other byte. For ä, stored as C3 A4, C3 gives C0 and counts
// as a start, while A4 gives 80 and is skipped.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Counts characters by counting the bytes that start one, so "Tämä" is 4 wide although it takes 6
// bytes. This matches the columns on the page because code page 437 has one byte for each
// character; size() would break lines with ä or ö too early and make the rule under a heading too
// long.
int width(std::string_view utf8) {
    int count = 0;
    for (unsigned char c : utf8) count += isContinuation(c) ? 0 : 1;
    return count;
}

// Running text broken into lines of at most `columns` characters at spaces; two spaces in a
// row stay two within a line and go where a line breaks.
std::vector<std::string> wrap(std::string_view text, int columns) {
    // The words are gathered greedily into `line`, which moves to `lines` when the next word does
    // not fit. A newline is not treated as a break here but stays inside its word, so callers
    // split the text at newlines first, as addIndented() does.
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        // The last word has no space after it, so the end of the text stands in for one. `at` then
        // becomes size() + 1, which still ends the loop, and substr() is not called with it.
        std::size_t space = text.find(' ', at);
        if (space == std::string_view::npos) space = text.size();
        std::string_view word = text.substr(at, space - at);
        at = space + 1;
        // An empty word means that a space stood at `at`, as with the second of two spaces. For "a
        // b" the line grows from "a" to "a " here, and the space added before the next word makes
        // it "a  b". On an empty line the space is dropped, so no line begins with one.
        if (word.empty()) {
            if (!line.empty()) line += ' ';
            continue;
        }
        // The 1 is the space that would go before the word. With 40 columns, a line of 34 takes a
        // word of 5 (34 + 1 + 5 = 40), but a word of 6 would make 41 and starts a new line. An
        // empty line takes the word whatever its width, so a word wider than `columns` is not cut
        // but stands on a line that is too long.
        if (!line.empty() && width(line) + 1 + width(word) > columns) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // The spaces at the end were removed just above, because a double space at the break
            // has already left one in `line`, and it would otherwise remain as an invisible extra
            // column.
            lines.push_back(line);
            line.clear();
        }
        // After a break the line is empty, so the word starts in the first column and the space
        // between the two words disappears.
        if (!line.empty()) line += ' ';
        line += word;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // Text that is empty or only spaces gives no lines at all, not one empty line; the empty lines
    // between blocks come from layOut().
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The quotes are added before wrapping, so they count towards the width and stay attached to the
// first and last word of the message.
std::string quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// The returned views point into `text`, so its characters must outlive them; here they come from
// string literals, which last for the whole run. There is at least one element: empty text gives
// one empty line, and text ending in a newline gives an empty last line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t at = 0;;) {
        std::size_t end = text.find('\n', at);
        // On the last line `end` is npos, and npos - at is still larger than what remains, so
        // substr() cuts the count down to the rest of the text. That is why the line is stored
        // before the test that returns.
        lines.push_back(text.substr(at, end - at));
        if (end == std::string_view::npos) return lines;
        at = end + 1;
    }
}

// The indentation is added on top of the line's own width, and nothing is cut here, so the caller
// keeps the sum within HelpLineWidth. `indent` must not be negative, since the cast would turn it
// into a huge length.
std::string indented(std::string_view line, int indent) {
    std::string out(static_cast<std::size_t>(indent), ' ');
    out += line;
    return out;
}

// Appends to the group without clearing it, so a term and its explanation can be added by two
// calls. The newlines in the text are kept as line breaks, which puts the cause and the fix of a
// message on lines of their own. Wrapping to HelpLineWidth - indent leaves room for the
// indentation: with 40-column lines and an indent of 2, the text gets 38.
void addIndented(std::vector<std::string>& group, std::string_view text, int indent) {
    for (std::string_view paragraph : splitLines(text))
        for (const std::string& line : wrap(paragraph, HelpLineWidth - indent))
            group.push_back(indented(line, indent));
}

// The guide's lines in UTF-8, each block a group kept on one screenful where it fits, an empty
// line after each; a later screenful starts with text.
std::vector<std::string> layOut() {
    // The position on the page is just the number of lines so far: divided by HelpScreenLines it
    // gives the screenful, and the remainder gives the row on it. Screenfuls are therefore filled
    // up with real empty lines, and makeGuidePage() can find a screenful again from a line's
    // index.
    std::vector<std::string> lines;
    auto atScreenfulTop = [&lines] { return lines.size() % HelpScreenLines == 0; };
    auto newScreenful = [&] {
        while (!atScreenfulTop()) lines.emplace_back();
    };
    // A group that does not fit in what is left of the screenful goes to the next one, unless
    // it is running text that may go on there (and a few of its lines fit here).
    auto add = [&](const std::vector<std::string>& group, bool mayBreak) {
        // The remainder is the number of lines already used on this screenful, so `room` runs from
        // 1 to HelpScreenLines and is never 0; at the top of a screenful it is the whole
        // screenful.
        const std::size_t room = HelpScreenLines - lines.size() % HelpScreenLines;
        // The group must hold at least one line, because size() is unsigned and 0 - 1 would wrap
        // to a huge number. The empty line that layOut() appends before each call ensures this.
        const std::size_t shown = group.size() - 1;  // the empty line after it may fall off
        // If a screenful had 20 lines and 14 were used, `room` would be 6: a term of 8 lines moves
        // to the next screenful and one of 6 stays. A paragraph of 8 also stays and breaks,
        // because 3 lines or more are free; with 18 used it would move too. A group of more than
        // 20 lines starts where it is, since no screenful could hold it whole.
        if (shown > room && shown <= HelpScreenLines && !(mayBreak && room >= 3)) newScreenful();
        for (const std::string& line : group) {
            // When a group exactly fills the screenful, its closing empty line would land at the
            // top of the next one and is dropped here. The test for `lines` being empty lets
            // through the very first line of the page, which the first section leaves empty on
            // purpose.
            if (line.empty() && atScreenfulTop() && !lines.empty()) continue;
            lines.push_back(line);
        }
    };
    const std::span<const GuideBlock> blocks = Blocks;
    // Declared outside the loop because a paragraph that introduces a program leaves its lines
    // here for the next round. Otherwise it is empty again when a new block starts.
    std::vector<std::string> group;
    // The index is also advanced inside the loop: a Message takes the Mistake after it along, so
    // one round may use up two blocks.
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const GuideBlock& b = blocks[i];
        switch (b.kind) {
            case K::Section:
                // Does nothing at the top of a screenful, so a section that follows a full one
                // leaves no blank screenful between them. The search in makeGuidePage() relies on
                // each heading being the first text on its screenful.
                newScreenful();
                // Only the first section finds `lines` empty, so its heading stands on the second
                // row while the later ones stand on the first.
                if (lines.empty()) group.emplace_back();  // as the other pages begin
                group.emplace_back(b.text);
                // The rule is as long as the heading is wide: "KÄSKYT" gets 6 dashes, although it
                // is 7 bytes long. The heading itself is not wrapped, so it has to fit on one
                // line.
                group.emplace_back(static_cast<std::size_t>(width(b.text)), '-');
                break;
            case K::Paragraph:
                addIndented(group, b.text, 0);
                // A paragraph that introduces a program stays with it.
                if (b.text.ends_with(':') && i + 1 < blocks.size() &&
                    (blocks[i + 1].kind == K::Program || blocks[i + 1].kind == K::Fragment ||
                     blocks[i + 1].kind == K::List || blocks[i + 1].kind == K::Index)) {
                    // Separates the introduction from what follows inside the same group, so it
                    // does not end the group.
                    group.emplace_back();
                    // This continues the for loop, not the switch, and so skips both add() and
                    // clear() below. The next block adds its lines to the same group, and add()
                    // then gets that block's kind, which means the paragraph and its program are
                    // not broken apart as running text would be.
                    continue;
                }
                break;
            case K::Program:
            case K::Fragment:
            case K::List:
                // Lines are taken as they stand, without wrapping, because the line division and
                // the indentation are part of what is shown. A line longer than GuideProgramWidth
                // would therefore run past the edge of the page.
                for (std::string_view line : splitLines(b.text)) group.push_back(indented(line, 2));
                break;
            case K::Index: {
                // Only the sections after the index are counted, from 0, so the guide's own title
                // gets no letter: "OHJELMAN RAKENNE" is A and "SANAT" is B, shown as "  B  SANAT".
                // makeGuidePage() counts the same way, and a change to one has to be made in the
                // other, or a letter would show the wrong section.
                std::size_t section = 0;
                for (std::size_t j = i + 1; j < blocks.size(); ++j)
                    if (blocks[j].kind == K::Section)
                        group.push_back("  " + std::string(1, guideSectionLetter(section++)) +
                                        "  " + std::string(blocks[j].text));
                break;
            }
            case K::Term:
                // The term stands at the left edge and its explanation is indented by two under
                // it. Both are in one group, so a term is not parted from its explanation when
                // they fit on one screenful.
                addIndented(group, b.text, 0);
                addIndented(group, b.more, 2);
                break;
            case K::Message:
                addIndented(group, quoted(b.text), 0);
                addIndented(group, b.more, 2);
                // Some messages have no example, such as the one about too many new instructions;
                // they end after the cause and the fix. An example is found only when its Mistake
                // comes directly after the Message in the table.
                if (i + 1 < blocks.size() && blocks[i + 1].kind == K::Mistake) {
                    group.emplace_back("  Esimerkki:");
                    // The ++i steps over the Mistake, so the loop does not meet it again. `b`
                    // still refers to the Message, so add() below sees that kind. Only the short
                    // lines in `text` are shown, not the whole program in `more`.
                    const std::vector<std::string_view> mistake = splitLines(blocks[++i].text);
                    // Lines out of a program keep their indentation among themselves only.
                    std::size_t common = std::string_view::npos;
                    // Finds the smallest indentation of the lines. For the example with BEGIN,
                    // MOVE, TURNLEFT and END the first letters are at 2, 4, 4 and 2, so `common`
                    // becomes 2. A line of spaces only gives npos and does not lower the minimum.
                    for (std::string_view line : mistake)
                        common = std::min(common, line.find_first_not_of(' '));
                    // Cutting `common` characters and adding 4 spaces turns "  BEGIN" into "
                    // BEGIN" and "    MOVE" into "      MOVE", so MOVE stays two columns further
                    // in. Each line has to be at least `common` characters long, since substr()
                    // throws std::out_of_range for a start past the end; an empty line among
                    // indented ones would do that.
                    for (std::string_view line : mistake)
                        group.push_back(indented(line.substr(common), 4));
                }
                break;
            // A Mistake without a Message directly before it would come here and add nothing but
            // the empty line below.
            case K::Mistake:  // shown with its message
                break;
        }
        // Separates this block from the next and also guarantees add() a group that is not empty.
        group.emplace_back();
        // Only running text may go on over the edge of a screenful. A paragraph that was held back
        // to stay with its program arrives here under the program's kind and counts as one piece.
        add(group, b.kind == K::Paragraph);
        group.clear();
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // The empty lines at the end have been removed, so the end line that makeGuidePage() adds
    // follows the last text directly, and the plain text does not end in an empty line.
    return lines;
}

// A static local is built on the first call and then kept, so the page and the plain text come
// from the same layout and the work is done once. The reference stays valid until the program
// exits.
const std::vector<std::string>& guideLines() {
    static const std::vector<std::string> lines = layOut();
    return lines;
}

// The index is the first screenful; each section after it is shown by its letter from the
// screenful its heading begins.
HelpPage makeGuidePage() {
    // Each laid-out line becomes one line of the page in the same order, so a line has the same
    // index in both and the screenfuls planned by layOut() still hold.
    HelpPage page;
    for (const std::string& line : guideLines()) page.lines.push_back(platform::utf8ToCp437(line));
    // Added here and not in layOut(), so that languageGuideText(), which reads the same lines,
    // does not include it.
    page.lines.push_back(HelpEndLine);
    // This holds as long as the title, the introduction and the index fit on one screenful
    // together. Each new section makes the index a line longer, and if it no longer fitted, add()
    // would move it to screenful 1 while this number still said 0.
    page.indexScreenful = 0;
    std::size_t section = 0;
    // The search starts from the second screenful, because the first one belongs to the index.
    std::size_t at = HelpScreenLines;
    // Leaves out the first block, the guide's title, so that the first section counted here gets
    // the letter A, as in the index.
    for (const GuideBlock& b : std::span<const GuideBlock>(Blocks).subspan(1)) {
        if (b.kind != K::Section) continue;
        // The heading is converted as well, since the lines it is compared with are already in
        // code page 437; "KÄSKYT" in UTF-8 would not match. `at` is not reset between sections, so
        // the headings are found in table order in one pass. No two sections may share a heading,
        // and no earlier line of text may equal one, or the letter would lead to that place
        // instead.
        const platform::Text heading = platform::utf8ToCp437(b.text);
        while (at < page.lines.size() && page.lines[at] != heading) ++at;
        page.jumps.push_back(
            {guideSectionLetter(section++), static_cast<std::int16_t>(at / HelpScreenLines)});
    }
    return page;
}

}  // namespace

// The span refers to the table itself, which lasts for the whole run. It also gives access to the
// whole programs in `more` of the Mistake blocks, which the laid-out page does not show.
std::span<const GuideBlock> languageGuide() { return Blocks; }

// The first call lays out the guide, if languageGuideText() has not already done so, and converts
// it; later calls return the same page.
const HelpPage& languageGuideHelp() {
    static const HelpPage page = makeGuidePage();
    return page;
}

// Works on the UTF-8 lines from guideLines(), not on the page, so no conversion back is needed.
// The text is put together anew on each call and belongs to the caller.
std::string languageGuideText() {
    std::string text;
    // Starts as false so that the empty line at the very top of the guide is kept.
    bool blank = false;
    for (const std::string& line : guideLines()) {
        // Read as one text, the screenfuls' filling is one empty line between two blocks.
        if (line.empty() && blank) continue;
        // Remembers whether the line just written was empty. If a section is preceded by five
        // empty lines, the first is written and sets this to true, and the other four are skipped
        // until a line with text sets it back to false.
        blank = line.empty();
        text += line;
        text += '\n';
    }
    // Every line, the last one included, ends in a newline.
    return text;
}

// textMenuHelp is defined in another source file, and the order in which such objects are
// initialized across files is not fixed. Building the joined page on the first call, and not at
// startup, avoids depending on that order as long as the call comes after startup.
const HelpPage& textMenuHelpWithGuide() {
    static const HelpPage page = followedBy(textMenuHelp, languageGuideHelp(), "kielen opas");
    return page;
}

// Keeps a joined page of its own beside the text menu's; both take the guide from the single page
// that languageGuideHelp() holds, so a change in the table reaches both.
const HelpPage& textEditorHelpWithGuide() {
    static const HelpPage page = followedBy(textEditorHelp, languageGuideHelp(), "kielen opas");
    return page;
}

}  // namespace ui::helppages
