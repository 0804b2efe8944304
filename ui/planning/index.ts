/** The planning form over notes/outline.md, shown as the workspace's "Outline" view. */
export { PlanningScreen, type PlanningScreenProps } from './PlanningScreen';
