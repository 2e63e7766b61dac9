#include "main_core.h"

namespace quorvel {

// Starting hands in rank order; pairs and offsuit hands end in a blank.
const std::array<const char*, 169> kPreflopRanking = {
    "AA ", "KK ", "QQ ", "AKs", "AQs", "JJ ", "KQs", "AJs", "ATs", "KJs", "AK ", "QJs", "KTs",
    "JTs", "QTs", "TT ", "AQ ", "A9s", "A8s", "KQ ", "T9s", "K9s", "99 ", "A7s", "AJ ", "J9s",
    "Q9s", "A6s", "A5s", "KJ ", "A4s", "AT ", "88 ", "QJ ", "T8s", "K8s", "A3s", "A2s", "98s",
    "J8s", "JT ", "K7s", "KT ", "Q8s", "QT ", "K6s", "77 ", "87s", "K5s", "T7s", "97s", "K4s",
    "Q7s", "66 ", "J7s", "76s", "K3s", "55 ", "Q6s", "86s", "65s", "K2s", "A9 ", "44 ", "T9 ",
    "Q5s", "T6s", "33 ", "96s", "22 ", "Q4s", "75s", "J6s", "A8 ", "J9 ", "K9 ", "Q3s", "64s",
    "J5s", "Q9 ", "54s", "Q2s", "85s", "A7 ", "J4s", "T5s", "J3s", "A6 ", "95s", "T8 ", "74s",
    "A5 ", "T4s", "J2s", "98 ", "53s", "T3s", "63s", "K8 ", "A4 ", "J8 ", "T2s", "84s", "Q8 ",
    "A3 ", "43s", "87 ", "K7 ", "94s", "A2 ", "73s", "93s", "97 ", "K6 ", "T7 ", "52s", "76 ",
    "92s", "62s", "83s", "K5 ", "42s", "65 ", "J7 ", "82s", "86 ", "Q7 ", "K4 ", "72s", "32s",
    "Q6 ", "K3 ", "96 ", "75 ", "T6 ", "K2 ", "Q5 ", "64 ", "J6 ", "54 ", "Q4 ", "85 ", "J5 ",
    "Q3 ", "Q2 ", "J4 ", "T5 ", "74 ", "95 ", "53 ", "J3 ", "63 ", "T4 ", "J2 ", "T3 ", "84 ",
    "43 ", "T2 ", "94 ", "73 ", "52 ", "93 ", "62 ", "92 ", "83 ", "42 ", "82 ", "72 ", "32 ",
};

} // namespace quorvel
