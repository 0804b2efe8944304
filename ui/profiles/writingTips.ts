/**
 * Writing tips for the prose sections of the four story types, keyed "<type>_<section>": what
 * belongs in the section and three graded samples about one recurring cast (Kael, Sera,
 * Commander Dren, the Battle of Ashenmere), so the grades can be compared.
 */

export interface WritingTip {
  whatToPut: string;
  poorExample: string;
  poorWhy: string;
  goodExample: string;
  goodWhy: string;
  greatExample: string;
  greatWhy: string;
}

export const writingTips: Record<string, WritingTip> = {
  character_overview: {
    whatToPut:
      "The character's identity in your own words. Who are they as a person? What defines them? Focus on personality, emotional patterns, and how they relate to the world. This is NOT a plot summary or backstory dump.",
    poorExample: 'Kael is the main character. He is a soldier and he is brave.',
    poorWhy: 'Generic labels. The AI learns nothing it could not have guessed.',
    goodExample: 'Kael is a disciplined soldier who hides his doubts behind routine. He trusts plans more than people and is slow to forgive himself.',
    goodWhy: 'Personality and an emotional pattern the AI can act on.',
    greatExample:
      "Kael survived Ashenmere by following orders he now believes were wrong. He copes through control: plans, drills, lists. Warmth leaks out only in small acts -- mending Sera's boots, saving the last ration for the youngest scout -- never in words. Under pressure he gets quieter, not louder.",
    greatWhy: 'Core identity, a coping pattern and how it shows on the page. The AI can write him consistently in scenes you have not planned yet.',
  },
  character_relationships_overview: {
    whatToPut:
      'How this character connects to other key characters. Focus on the emotional dynamics, not plot history. What tensions exist? Who do they trust? Who do they clash with? Keep this about the relationship FEEL, not a timeline of events.',
    poorExample: 'Kael knows Sera and Commander Dren. They were all at Ashenmere.',
    poorWhy: 'Names and a shared event, but no feeling. The AI cannot tell a friend from a threat.',
    goodExample: 'Kael trusts Sera with his life but not with his secrets. He respects Commander Dren and fears what Dren knows about Ashenmere.',
    goodWhy: 'Names the emotional stance toward each person.',
    greatExample:
      "Sera: the one person Kael relaxes around -- he teases her, which he does with no one else, yet goes silent whenever she asks about Ashenmere. Dren: former mentor, now a danger; Kael is formal and careful with him and never turns his back. Put the three in one room and Kael stops joking.",
    greatWhy: 'Feeling, behaviour and tension for each bond. The AI knows how Kael acts with either of them, and with both.',
  },
  character_notes: {
    whatToPut:
      "Free-form space for anything that doesn't fit elsewhere. Writing reminders, unresolved questions, continuity notes, or things to revisit later. This section IS sent to AI, so don't put spoilers here (use Hidden traits for those).",
    poorExample: 'Need to figure out his backstory more.',
    poorWhy: "Too vague. Doesn't help the AI or the writer.",
    goodExample:
      "Reminder: Kael has NOT revealed his village's name to anyone yet. His sword hand trembles slightly when he's angry (established in Ch. 4).",
    goodWhy: 'Concrete continuity notes the AI can respect when writing new scenes.',
    greatExample:
      "Continuity: Kael hasn't told anyone his village's name (reveal planned for the campfire scene in Act II). His sword hand trembles when angry (Ch. 4). He always eats last in group meals (established habit, not explicitly discussed). Avoid: having him initiate physical affection -- he freezes when touched unexpectedly.",
    greatWhy:
      "Specific behavioral dos and don'ts the AI can follow. The 'Avoid' note prevents the AI from writing out-of-character moments.",
  },
  relationship_overview: {
    whatToPut:
      "The core dynamic between these two characters. What's the emotional temperature? What does each person need from the other? Where is the tension?",
    poorExample: 'Kael and Sera are friends.',
    poorWhy: 'True, but it tells the AI nothing about how they behave together.',
    goodExample: 'Kael and Sera are old comrades who rely on each other in battle but avoid talking about the past.',
    goodWhy: 'Captures the dynamic and where the tension sits.',
    greatExample:
      'Comrades bound by Ashenmere. Sera needs Kael to finally tell her the truth about that night; Kael needs her to keep believing he is a good man. In a fight they move as one; at the campfire every silence is a question she has not asked yet.',
    greatWhy: 'What each needs, the emotional temperature and the tension, in a form the AI can play out in a scene.',
  },
  relationship_history: {
    whatToPut: 'Key moments that shaped the relationship. Focus on turning points and emotional landmarks, not a complete timeline.',
    poorExample: 'They met in the army, fought at Ashenmere and have been friends for years. They went on many missions together.',
    poorWhy: 'A timeline without turning points. Nothing tells the AI what changed between them.',
    goodExample: 'They met as recruits. At the Battle of Ashenmere Kael carried Sera off the field; since then she has trusted him completely.',
    goodWhy: 'Names the turning point that shaped the relationship.',
    greatExample:
      "Recruits together, rivals for the same command. Ashenmere changed it: Kael carried Sera out of the burning line, and she has owed him ever since -- a debt she resents as much as she honours. The second landmark was Commander Dren's trial, where Kael testified and Sera did not; neither has mentioned it since.",
    greatWhy: 'Two emotional landmarks and what each left behind. The AI can touch the past with the right weight.',
  },
  relationship_current_dynamic: {
    whatToPut:
      "How the relationship works right now in the story. What's the day-to-day emotional texture? Are they growing closer or drifting apart?",
    poorExample: 'They get along well most of the time.',
    poorWhy: 'Vague. The AI will write them as generically friendly.',
    goodExample: "They work well together, but talk turns tense whenever the past comes up. Sera is losing patience with Kael's silences.",
    goodWhy: 'Day-to-day texture and the way it is moving.',
    greatExample:
      'Easy in the field, brittle off it. They trade dry jokes on the march and share the watch without speaking. Lately Sera tests him with small questions about Ashenmere; Kael answers with orders. They are drifting apart slowly, and both of them notice.',
    greatWhy: 'Concrete behaviour and a clear direction. The AI can show the drift instead of announcing it.',
  },
  relationship_hidden_tensions: {
    whatToPut: 'Unspoken conflicts, secrets, or emotional undercurrents that neither character has addressed. Things that could explode later.',
    poorExample: 'There is some tension between them.',
    poorWhy: 'The AI cannot write a tension it knows nothing about.',
    goodExample: "Sera suspects Kael lied at Commander Dren's trial, but she has never said so.",
    goodWhy: 'A specific unspoken conflict that can surface later.',
    greatExample:
      "Sera suspects Kael lied at Dren's trial to protect her, and cannot decide whether to be grateful or furious. Kael thinks she blames him for Ashenmere; she does not -- she blames herself. Neither has said a word of it, and both misunderstandings leak into every argument they have about something else.",
    greatWhy: 'Two layered misunderstandings the AI can let leak into unrelated scenes without resolving them too early.',
  },
  relationship_emotional_direction: {
    whatToPut:
      'Where is this relationship headed? What arc are you building toward? This helps the AI write scenes that move the relationship in the right direction.',
    poorExample: 'They will probably stay friends.',
    poorWhy: 'No arc to build toward.',
    goodExample: 'Their trust breaks when the truth about Ashenmere comes out, then slowly rebuilds.',
    goodWhy: 'A clear arc the AI can move scenes toward.',
    greatExample:
      'Act II: the distance grows until Sera confronts him after the ambush. Act III: the truth about Ashenmere breaks them; they fight side by side without speaking. Final chapter: a quieter trust that no longer depends on her believing he is flawless.',
    greatWhy: 'Direction staged act by act. The AI knows what each scene should move the relationship toward.',
  },
  relationship_notes: {
    whatToPut: 'Continuity reminders, unresolved threads, or writing notes about this relationship.',
    poorExample: 'Remember to write more scenes with them.',
    poorWhy: 'A to-do for the writer with nothing the AI can use.',
    goodExample: 'Sera calls Kael by his rank only when she is angry with him (established in Ch. 6).',
    goodWhy: 'A concrete continuity marker the AI can keep.',
    greatExample:
      "Continuity: Sera uses his rank only when angry (Ch. 6); they have never touched except in combat. Open thread: the ring Kael took from Dren's tent -- Sera saw it (Ch. 9), Kael doesn't know she did. Avoid: letting them reconcile before the Act II confrontation.",
    greatWhy: "Continuity, an open thread and an explicit 'Avoid'. The AI keeps their scenes consistent and on course.",
  },
  location_overview: {
    whatToPut: 'What this place IS and what it FEELS like. The emotional impression, not an architectural blueprint.',
    poorExample: 'Ashenmere is a battlefield.',
    poorWhy: 'A label, not a place. The AI has nothing to evoke.',
    goodExample: 'Ashenmere is the burned plain where the great battle was fought. It feels haunted and quiet.',
    goodWhy: 'What the place is, and the impression it leaves.',
    greatExample:
      'The black plain where the war turned, five years on. Grass has grown back everywhere except along the old fire line. Soldiers lower their voices there without meaning to. To Kael it is an accusation; to the villagers nearby it is a place you do not cross after dark.',
    greatWhy: 'Feeling first, then what the place means to different people. Every scene set there can land.',
  },
  location_physical_description: {
    whatToPut:
      'The physical layout and key landmarks. What does a character SEE, HEAR, and SMELL when they arrive? Focus on sensory details over measurements.',
    poorExample: 'It is a big field, about two miles wide, with some hills.',
    poorWhy: 'Measurements instead of senses.',
    goodExample: 'A flat plain of grey ash and new grass, a ridge to the north, and the ruined watchtower on its crest.',
    goodWhy: 'Landmarks the AI can place a scene against.',
    greatExample:
      'Grey ground that crunches underfoot; new grass in pale tufts; a row of blackened stakes where the palisade stood. The ruined watchtower on the north ridge can be seen from everywhere. After rain the wind smells of old smoke, and the only sound is crows.',
    greatWhy: 'Sight, sound, smell and one landmark to steer by. The AI writes the place as a character would meet it.',
  },
  location_tone_and_atmosphere: {
    whatToPut:
      "The emotional atmosphere. How do people feel here? Is it oppressive, welcoming, eerie, chaotic? What's the ambient sound?",
    poorExample: 'It is sad.',
    poorWhy: 'One word the AI will repeat instead of showing.',
    goodExample: 'Oppressive and still. People feel watched and speak quietly.',
    goodWhy: 'A mood, and how people behave in it.',
    greatExample:
      'A held breath. Seasoned soldiers fall silent crossing it and horses shy at the stake line. The ambient sound is wind and crows; any human voice sounds too loud. The feeling is not fear so much as trespass.',
    greatWhy: 'Atmosphere shown through behaviour and sound, with one precise emotional note.',
  },
  location_historical_significance: {
    whatToPut:
      'Key historical events tied to this place. Focus on what characters KNOW and FEEL about the history, not a textbook timeline.',
    poorExample: 'A battle happened here in the year 412. Many people died. It ended the war.',
    poorWhy: 'A textbook line. It says nothing about how anyone feels about it.',
    goodExample: 'The Battle of Ashenmere ended the war, but the fires that won it killed allies too. Veterans do not talk about it.',
    goodWhy: 'The history together with the weight people carry.',
    greatExample:
      'The official story: a glorious victory under Commander Dren. What veterans know: the fires were set too early and burned their own line. What the villages remember: their sons. Each group tells it differently, and the difference is the fault line the story runs along.',
    greatWhy: 'Layers of knowledge and feeling the AI can give to different characters.',
  },
  location_cultural_significance: {
    whatToPut: 'Cultural practices, social rules, or traditions tied to this place. How do people live here? What are the unwritten rules?',
    poorExample: 'People have traditions here.',
    poorWhy: 'Names a category without giving a single tradition.',
    goodExample: 'Each spring the villagers leave bread at the stake line for the dead.',
    goodWhy: 'A specific custom the AI can put into a scene.',
    greatExample:
      "Each spring the villagers leave bread at the stake line; soldiers who fought there may not join in -- a rule nobody enforces and everybody keeps. Saying 'Ashenmere' aloud in the tavern nearby ends the conversation. Children are told the crows are the dead keeping watch.",
    greatWhy: 'A custom, an unwritten rule and a piece of folklore: texture the AI can use instead of inventing its own.',
  },
  location_scene_use_notes: {
    whatToPut: 'Writing reminders for scenes set here. What mood should this place evoke? What sensory details should the AI emphasize?',
    poorExample: 'Use this place for sad scenes.',
    poorWhy: 'Too general to guide a scene.',
    goodExample: 'Scenes here should feel quiet and heavy. Lean on the smell of smoke and the crows.',
    goodWhy: 'A mood and the details to lean on.',
    greatExample:
      'Use Ashenmere for confession and confrontation, never for action. Keep dialogue short and let silence work. Lean on smoke after rain, crows, the watchtower on the ridge. Avoid: describing the battle itself here -- the reader only ever gets it in fragments.',
    greatWhy: 'What the place is for, how its scenes should read, and what to keep out.',
  },
  location_notes: {
    whatToPut: 'Continuity notes, unresolved details, or reminders about this location.',
    poorExample: 'Need to decide more about this place.',
    poorWhy: 'A note to yourself with nothing for the AI.',
    goodExample: 'The watchtower was wrecked in the battle and cannot be climbed (Ch. 3).',
    goodWhy: 'A continuity fact the AI will respect.',
    greatExample:
      'Continuity: the watchtower cannot be climbed (Ch. 3); the plain is a day\'s ride from the capital (Ch. 1). Unresolved: does the stake line run east-west or north-south? Check Ch. 2 before the Act III return. Sera has never been back here.',
    greatWhy: 'Facts, an open question marked as open, and who carries a history with the place.',
  },
  lore_overview: {
    whatToPut: 'What this lore element IS in one clear statement. Think of it as the elevator pitch for this concept.',
    poorExample: 'There is fire magic in this world.',
    poorWhy: 'Too broad to be useful.',
    goodExample: 'Ember-binding lets a trained soldier hold a fire in check, or set one where they choose.',
    goodWhy: 'A clear statement of what the concept is.',
    greatExample:
      "Ember-binding: the army's art of commanding fire -- holding a blaze still, or setting one at a distance. It won the Battle of Ashenmere, and the soldiers who practise it now quietly fear it.",
    greatWhy: 'What it is, what it did and how people feel about it, in two sentences.',
  },
  lore_rule_or_concept: {
    whatToPut: 'The specific rules or mechanics. What are the constraints? What are the costs?',
    poorExample: 'Ember-binders can control fire.',
    poorWhy: 'No limits, so the AI will make it do anything.',
    goodExample: 'A binder can hold one fire at a time and must keep it in sight. Binding drains body heat; binders shiver afterwards.',
    goodWhy: 'Rules and a cost the AI can respect.',
    greatExample:
      'One fire at a time, always in line of sight. Holding costs body heat: a long binding leaves the binder shaking, a very long one can kill. A binding released suddenly makes the fire leap -- which is what happened at Ashenmere. No one can bind a fire they did not see start.',
    greatWhy: 'Limits, costs and a failure mode tied to the plot. The AI cannot break the rules by accident.',
  },
  lore_what_it_affects: {
    whatToPut: 'What parts of the world does this lore element touch? How does it shape society, politics, daily life?',
    poorExample: 'It affects a lot of things.',
    poorWhy: 'Names nothing specific.',
    goodExample: 'Every army company keeps a binder, and villages pay binders to guard the harvest against fire.',
    goodWhy: 'Shows where the concept touches daily life and power.',
    greatExample:
      "Military: every company has a binder, and in a fire the binder outranks the lieutenant. Politics: the council licenses binders, and Commander Dren controls the licences. Daily life: farmers pay a binder's tithe at harvest; unlicensed binding has been a hanging offence since Ashenmere.",
    greatWhy: 'Military, political and everyday effects, each concrete. The AI can reflect the lore in scenes that are not about it.',
  },
  lore_what_characters_know: {
    whatToPut:
      'What do different characters know (or believe) about this lore element? Common knowledge vs expert knowledge vs myths.',
    poorExample: 'Everyone knows about ember-binding.',
    poorWhy: 'Ignores the gap between common knowledge and secrets.',
    goodExample: 'Most people think binding is safe. Binders know its cost. Only Dren knows what went wrong at Ashenmere.',
    goodWhy: 'Separates common, expert and secret knowledge.',
    greatExample:
      "Common belief: binding is a safe, licensed craft, and Ashenmere's fire was the enemy's. Binders know the cold it costs and dread a sudden release. Kael suspects a binding was released at Ashenmere. Only Commander Dren knows it was released on his order. Village myth: binders cannot cry.",
    greatWhy: 'Who knows what, down to a myth. The AI will not let a character know more than they should.',
  },
  lore_story_relevance: {
    whatToPut:
      'Why does this lore matter to your story right now? Which plot threads does it touch? Which characters are affected?',
    poorExample: 'It is important to the plot.',
    poorWhy: 'Says it matters without saying how.',
    goodExample: 'The truth about the released binding at Ashenmere is the secret that drives the main plot.',
    goodWhy: 'Ties the lore to the central thread.',
    greatExample:
      "Main plot: the released binding at Ashenmere is the secret Kael and Dren share. Sera's arc: she trains as a binder in Act II, so the rules must hold when she uses them. Theme: control and its price -- every binding scene should echo Kael's need for control.",
    greatWhy: 'Plot, character arcs and theme, each linked to the lore.',
  },
  lore_notes: {
    whatToPut: 'Unresolved questions, continuity reminders, or things to develop later.',
    poorExample: 'Figure out the magic system later.',
    poorWhy: 'Nothing the AI can use.',
    goodExample: 'Unresolved: can a binding pass from one binder to another? Do not show it until decided.',
    goodWhy: 'Flags an open question and tells the AI to stay away from it.',
    greatExample:
      "Unresolved: can a binding pass between binders? (Leaning no -- decide before Sera's training.) Continuity: binders shiver after binding (Ch. 2, Ch. 7). Avoid: binding water or metal; it is fire only. Later: the Ember King prophecy may tie into binding -- keep it vague for now.",
    greatWhy: 'Open questions, continuity, hard limits and a seed for later, each labelled. The AI knows what is settled and what is not.',
  },
};

/** The tips for a prose section of a type, when there are any. */
export function writingTipFor(type: string, sectionKey: string): WritingTip | undefined {
  return writingTips[`${type}_${sectionKey}`];
}
