// Plays seeded battles over the simulating transport and prints, per battle, whether the clients agreed
// on their totals (and else the first differing value and frame), then a summary. Exit code 0 when every
// battle agreed, 1 when one did not or stopped early, 2 for a usage error.
//
//   battle_agreement --battles 10 --loss-percent 5 --delay-ms 150
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/core/Flags.h"
#include "tools/battle_agreement/BattleAgreement.h"

// Runs every requested battle in turn, stage battles before ranked ones, and keeps going after a
// battle that disagreed or stopped early, so the summary covers them all. The flags are taken as
// whole percents and milliseconds and turned into fractions and seconds once, in the options that
// each battle copies.
int main(int argc, char** argv) {
    int battles = 10, lossPercent = 5, delayMs = 150, jitterMs = 50, firstSeed = 1, fightSeconds = 240;
    std::string kind = "both";
    bool verbose = false;
    battle_agreement::BattleOptions base;
    base.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    Flags flags("battle_agreement",
                "usage: battle_agreement [--battles N] [--kind stage|ranked|both] [--loss-percent P]\n"
                "                        [--delay-ms D] [--jitter-ms J] [--seed FIRST] [--fight-seconds S]\n"
                "                        [--fixtures FOLDER] [--verbose]\n"
                "  N stage battles of three clients and N ranked battles of two (default 10 of each), seeds\n"
                "  FIRST .. FIRST+N-1, at P % loss, a one-way delay of D ms and up to J ms more (default 5, 150, 50);\n"
                "  a fight without its verdict after S virtual seconds (default 240) stops the battle.\n");
    flags.Number("--battles", battles, 1, 100000);
    flags.Choice("--kind", kind, {"stage", "ranked", "both"});
    flags.Number("--loss-percent", lossPercent, 0, 99);
    flags.Number("--delay-ms", delayMs, 0, 10000);
    flags.Number("--jitter-ms", jitterMs, 0, 10000);
    flags.Number("--seed", firstSeed, 0, 1000000000);
    flags.Number("--fight-seconds", fightSeconds, 1, 3600);
    flags.Path("--fixtures", base.fixtures, Flags::Must::BeFolder);
    flags.Switch("--verbose", verbose);
    // Parse hands back a code only when the program should end here: 0 after printing the usage, 2
    // after a mistake. Otherwise the bound variables now hold the values given, or their defaults.
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    // Checked after parsing, so the built-in default folder is tested just like one given by flag.
    if (!std::filesystem::is_directory(base.fixtures / "masterdata")) {
        std::cerr << "battle_agreement: --fixtures names a folder without masterdata/: " << base.fixtures.string()
                  << "\n";
        return 2;
    }
    // The divisor is a double on purpose: 5 / 100.0 gives 0.05, where integer division would give
    // 0 and a battle without loss.
    base.loss = lossPercent / 100.0;
    base.delay = delayMs / 1000.0;
    base.jitter = jitterMs / 1000.0;
    base.fightSeconds = fightSeconds;
    if (verbose) base.log = [](const std::string& line) { std::cout << "  " << line << std::endl; };

    int agreed = 0, played = 0;
    double wall = 0, lost = 0, datagrams = 0;
    std::vector<battle_agreement::BattleKind> kinds;
    // "both" passes both tests, so it queues the two kinds.
    if (kind != "ranked") kinds.push_back(battle_agreement::BattleKind::Stage);
    if (kind != "stage") kinds.push_back(battle_agreement::BattleKind::Ranked);
    for (battle_agreement::BattleKind k : kinds)
        for (int n = 0; n < battles; ++n) {
            battle_agreement::BattleOptions options = base;
            options.kind = k;
            // Both kinds play the same seeds: with --seed 1 and --battles 10, that is 1 to 10 for
            // each.
            options.seed = firstSeed + static_cast<uint32_t>(n);
            const battle_agreement::BattleResult result = battle_agreement::PlayBattle(options);
            std::cout << battle_agreement::Describe(options, result) << std::endl;
            ++played;
            // Adds 1 only if the battle ran to its end, the totals matched and the records showed
            // no difference.
            agreed += result.failure.empty() && result.agreed && result.recordDifference.empty();
            wall += result.wallSeconds;
            lost += static_cast<double>(result.lost);
            datagrams += static_cast<double>(result.datagrams);
        }
    // The measured loss is taken over the datagrams of all battles together, so longer battles
    // weigh more; with no datagrams it prints 0 instead of dividing by zero.
    std::cout << "battle_agreement: " << agreed << " of " << played << " battles agreed at " << base.loss * 100
              << " % loss and " << base.delay * 1000 << " ms delay (" << (datagrams > 0 ? 100 * lost / datagrams : 0)
              << " % of datagrams lost), " << static_cast<int>(wall + 0.5) << " s" << std::endl;
    return agreed == played ? 0 : 1;
}
