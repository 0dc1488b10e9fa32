#pragma once
// Short battle tips for a few fighter events, at most one a second (the class name keeps its historic
// spelling). Tips show under the parent of the battle's message box while the room screen exists.
//
//   BattleInfomation::AddMessage(BattleInfomation::Event::EnemyDown, fighter);
class ActionActor;

class BattleInfomation {
public:
    enum class Event : int {
        Down = 0,
        Break = 1,
        AllyBreak = 2,
        EnemyBreak = 3,
        AllyDown = 4,
        EnemyDown = 5,
        Last5Min = 6,
        Last1Min = 7,
        Gem = 8,
        EnemyAppear = 9,
        HPLow = 10,
        HPLowAlly = 11,
        SPLow = 12,
        StartSing = 13,
        CastSing = 14,
        SingOver1000p = 15,
        SingOver2000p = 16,
        SingOver3000p = 17,
        EnemySing = 18,
    };

    // `aa`, the fighter concerned, is not read.
    static void AddMessage(Event e, ActionActor* aa);
    // Engine time of the last message let through.
    static double& lastTime();
};
