/** Spell checking and the thesaurus behind the editor's word popup. */
export { wordMenu, type WordMenuRequest } from './wordMenu';
export { WordLookupPopup } from './WordLookupPopup';
export { keepCase } from './wordChoice';
export { spellUnderline } from './spellUnderline';
