/** The Writing Companion: the chat panel beside the two text views, and its one conversation. */
export { WritingCompanion, type WritingCompanionProps } from './WritingCompanion';
export { companionSession, createCompanionSession, type CompanionSession } from './companionSession';
